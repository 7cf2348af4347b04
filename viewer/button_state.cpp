/*
 * Tracks hover and press for one button from pointer events. MouseMove must report the pointer
 * over the button before ButtonDown can take effect.
 */
#include "viewer/button_state.h"

namespace viewer {

ButtonState::ButtonState(int32_t left, int32_t top, int32_t width, int32_t height)
    : left(left), top(top), right(left + width), bottom(top + height), width(width), height(height) {}

bool ButtonState::Contains(int32_t x, int32_t y) const {
    return left <= x && x <= right && top <= y && y <= bottom;
}

bool ButtonState::MouseMove(int32_t x, int32_t y) {
    const bool over = Contains(x, y);
    if (over == hover) return false;
    hover = over;
    // Leaving cancels the press, so a release outside issues no command and coming back shows
    // Hover.
    if (!hover) pressed = false;
    return true;
}

bool ButtonState::ButtonDown() {
    if (!hover || pressed) return false;
    pressed = true;
    return true;
}

bool ButtonState::ButtonUp() {
    // Ignores a release whose press began elsewhere.
    if (!pressed) return false;
    pressed = false;
    return true;
}

ButtonImage ButtonState::Image() const {
    if (!hover) return ButtonImage::Normal;
    return pressed ? ButtonImage::Pressed : ButtonImage::Hover;
}

}  // namespace viewer
