// Where things lie on the canvas and in the client area.
#pragma once
#include <cstdint>

#include "imaging/image.h"
#include "viewer/layout.h"
#include "viewer/placement.h"

namespace viewer {

// The frame line and the picture inside it, in canvas pixels, for a picture
// fitted into the picture box.
struct PictureFrame {
    // One closed line: down the left side, along the bottom, up the right
    // side, back along the top.
    Point corners[5];
    // Left, top, width, height of the picture: just inside the frame.
    imaging::Rect picture;
};
PictureFrame FrameAround(const imaging::Rect& fit);

// The canvas's top-left corner in a client area of width by height pixels:
// centred, rounded toward zero.
Point CanvasOrigin(int32_t clientWidth, int32_t clientHeight, const ScaledLayout& layout = ScaledLayout());

// Whether a client point lies in the canvas square; the bounds one past the
// last canvas pixel are included.
bool InCanvasSquare(Point p, int32_t clientWidth, int32_t clientHeight, const ScaledLayout& layout = ScaledLayout());

// The two buttons' top-left corners for the first client size: side by side,
// touching at the horizontal centre, 22 pixels (at 96 DPI) above the bottom.
struct ButtonPlaces {
    Point rotateRight;
    Point rotateLeft;
};
ButtonPlaces PlaceButtons(int32_t clientWidth, int32_t clientHeight, const ScaledLayout& layout = ScaledLayout());

}  // namespace viewer
