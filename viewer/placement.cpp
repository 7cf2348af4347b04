/*
 * Works out the opening window in integers: LayoutAt scales the sizes for a DPI, WantedWindow puts
 * the rectangle around the pointer, and clampToWorkArea shifts such a rectangle into the work
 * area.
 */
#include "viewer/placement.h"

#include <algorithm>

#include "viewer/layout.h"

namespace viewer {

ScreenRect WantedWindow(Point pointer) { return WantedWindow(pointer, ScaledLayout()); }

ScreenRect WantedWindow(Point pointer, const ScaledLayout& layout) {
    const int32_t left = pointer.x - layout.leftOfPointer;
    const int32_t top = pointer.y - layout.abovePointer;
    return ScreenRect{left, top, left + layout.windowWidth, top + layout.windowHeight};
}

int32_t ScaleToDpi(int32_t at96, uint32_t dpi) {
    // Screens go from 96 to a few times that; anything else is no DPI.
    if (dpi < 48 || dpi > 96 * 8) dpi = kBaseDpi;
    const int64_t scaled = int64_t(at96) * dpi;
    // Adding half the base rounds to the nearest pixel: 22 at 120 DPI is 27.5 and becomes 28.
    return int32_t((scaled + kBaseDpi / 2) / kBaseDpi);
}

ScaledLayout LayoutAt(uint32_t dpi) {
    ScaledLayout l;
    for (int32_t* size : {&l.canvasSize, &l.windowWidth, &l.windowHeight, &l.leftOfPointer, &l.abovePointer,
                          &l.buttonWidth, &l.buttonHeight, &l.buttonRowFromBottom})
        *size = ScaleToDpi(*size, dpi);
    return l;
}

ScreenRect clampToWorkArea(const ScreenRect& wanted, const ScreenRect& workArea) {
    const int32_t width = wanted.right - wanted.left;
    const int32_t height = wanted.bottom - wanted.top;
    // The maximum is applied last so that the left edge wins when the window is too wide. In a
    // work area from 0 to 1920, a 560-wide window wanted at 1700 moves to 1360.
    const int32_t left = std::max(workArea.left, std::min(wanted.left, workArea.right - width));
    const int32_t top = std::max(workArea.top, std::min(wanted.top, workArea.bottom - height));
    return ScreenRect{left, top, left + width, top + height};
}

}  // namespace viewer
