/*
 * Pure integer arithmetic that places the frame, canvas and buttons from sizes passed in.
 */
#include "viewer/canvas_geometry.h"

#include "viewer/layout.h"

namespace viewer {

PictureFrame FrameAround(const imaging::Rect& fit) {
    const int32_t left = fit.x;
    const int32_t top = fit.y;
    // The line surrounds the picture without covering it. A fit of 510 by 340 at (0, 85) gives
    // frame columns 0 and 511, the canvas's first and last, with the picture starting at (1, 86).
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

Point CanvasOrigin(int32_t clientWidth, int32_t clientHeight) {
    // Negative when the client area is smaller than the canvas, which then overhangs on both
    // sides.
    return Point{(clientWidth - Layout::canvasSize) / 2, (clientHeight - Layout::canvasSize) / 2};
}

bool InCanvasSquare(Point p, int32_t clientWidth, int32_t clientHeight) {
    const Point origin = CanvasOrigin(clientWidth, clientHeight);
    return origin.x <= p.x && p.x <= origin.x + Layout::canvasSize && origin.y <= p.y &&
           p.y <= origin.y + Layout::canvasSize;
}

ButtonPlaces PlaceButtons(int32_t clientWidth, int32_t clientHeight) {
    const int32_t top = clientHeight - Layout::buttonRowFromBottom;
    const int32_t centre = clientWidth / 2;
    // For a client width of 544 the buttons start at x = 248 and 272.
    return ButtonPlaces{Point{centre - Layout::buttonWidth, top}, Point{centre, top}};
}

}  // namespace viewer
