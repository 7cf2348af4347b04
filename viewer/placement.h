// Where Glimpser's window opens: centred on the pointer, moved inside the
// work area of the nearest monitor.
#pragma once
#include <cstdint>

namespace viewer {

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

// Screen rectangle; right and bottom are exclusive, as in Win32's RECT.
struct ScreenRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct ScaledLayout;

// The window as wanted around the pointer, before clamping; the layout's
// window size and distances (by default those at 96 DPI).
ScreenRect WantedWindow(Point pointer);
ScreenRect WantedWindow(Point pointer, const ScaledLayout& layout);

// wanted moved, size kept, so that it lies inside workArea; a window larger
// than the work area sits on its left and top edges.
ScreenRect clampToWorkArea(const ScreenRect& wanted, const ScreenRect& workArea);

}  // namespace viewer
