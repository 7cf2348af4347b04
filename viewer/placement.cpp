/*
 * Computes the opening window in two steps: WantedWindow places it around the pointer, then
 * clampToWorkArea shifts it.
 */
#include "viewer/placement.h"

#include <algorithm>

#include "viewer/layout.h"

namespace viewer {

ScreenRect WantedWindow(Point pointer) {
    const int32_t left = pointer.x - Layout::leftOfPointer;
    const int32_t top = pointer.y - Layout::abovePointer;
    return ScreenRect{left, top, left + Layout::windowWidth, top + Layout::windowHeight};
}

ScreenRect clampToWorkArea(const ScreenRect& wanted, const ScreenRect& workArea) {
    const int32_t width = wanted.right - wanted.left;
    const int32_t height = wanted.bottom - wanted.top;
    // The outer max lets the left edge win when both cannot fit. In a work area 0 to 1920, a 560
    // wide window wanted at 1500 moves to 1360.
    const int32_t left = std::max(workArea.left, std::min(wanted.left, workArea.right - width));
    const int32_t top = std::max(workArea.top, std::min(wanted.top, workArea.bottom - height));
    return ScreenRect{left, top, left + width, top + height};
}

}  // namespace viewer
