/*
 * Integer arithmetic that places the frame, canvas and buttons: FrameAround works in canvas
 * pixels, the other functions in client pixels, and CanvasOrigin is the offset between the two.
 */
#include "viewer/canvas_geometry.h"

#include "viewer/layout.h"

namespace viewer {

PictureFrame FrameAround(const imaging::Rect& fit) {
    // The frame line takes one pixel on each side: a fit 510 wide at x 0 gives lines at 0 and 511,
    // with the picture from 1 to 510.
    const int32_t left = fit.x;
    const int32_t top = fit.y;
    const int32_t right = fit.x + fit.width + 1;
    const int32_t bottom = fit.y + fit.height + 1;
    PictureFrame frame;
    frame.corners[0] = Point{left, top};
    frame.corners[1] = Point{left, bottom};
    frame.corners[2] = Point{right, bottom};
    frame.corners[3] = Point{right, top};
    frame.corners[4] = Point{left, top};
    frame.picture = imaging::Rect{fit.x + 1, fit.y + 1, fit.width, fit.height};
    return frame;
}

Point CanvasOrigin(int32_t clientWidth, int32_t clientHeight, const ScaledLayout& layout) {
    // Negative when the client area is smaller than the canvas: 400 wide against 512 gives -56.
    return Point{(clientWidth - layout.canvasSize) / 2, (clientHeight - layout.canvasSize) / 2};
}

bool InCanvasSquare(Point p, int32_t clientWidth, int32_t clientHeight, const ScaledLayout& layout) {
    const Point origin = CanvasOrigin(clientWidth, clientHeight, layout);
    return origin.x <= p.x && p.x <= origin.x + layout.canvasSize && origin.y <= p.y &&
           p.y <= origin.y + layout.canvasSize;
}

ButtonPlaces PlaceButtons(int32_t clientWidth, int32_t clientHeight, const ScaledLayout& layout) {
    const int32_t top = clientHeight - layout.buttonRowFromBottom;
    const int32_t centre = clientWidth / 2;
    return ButtonPlaces{Point{centre - layout.buttonWidth, top}, Point{centre, top}};
}

}  // namespace viewer
