// The state of a rotate button: where it is, whether the pointer is over it
// and whether it is held down. Drawing and the command belong to the window.
#pragma once
#include <cstdint>

namespace viewer {

enum class ButtonImage { Normal, Hover, Pressed };

struct ButtonState {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;   // left + width
    int32_t bottom = 0;  // top + height
    int32_t width = 0;
    int32_t height = 0;
    bool pressed = false;  // only ever set together with hover
    bool hover = false;

    ButtonState() = default;
    ButtonState(int32_t left, int32_t top, int32_t width, int32_t height);

    // Whether (x, y) lies on the button; right and bottom are included, so
    // the hit area is one pixel larger than the image each way.
    bool Contains(int32_t x, int32_t y) const;

    // Each returns true when the image to show has changed.
    bool MouseMove(int32_t x, int32_t y);
    bool ButtonDown();
    // True also means the button was released while pressed: its command is due.
    bool ButtonUp();

    ButtonImage Image() const;
};

}  // namespace viewer
