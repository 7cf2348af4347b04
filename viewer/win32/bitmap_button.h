// A push button drawn from three bitmaps on its owner window; no platform
// control stands behind it.
#pragma once
#include <windows.h>

#include <cstdint>

#include "viewer/button_state.h"
#include "win32/dib.h"

namespace viewer {

class BitmapButton {
public:
    BitmapButton() = default;
    BitmapButton(const BitmapButton&) = delete;
    BitmapButton& operator=(const BitmapButton&) = delete;

    // Loads the three images from the program's resources by number.
    void Create(int32_t left, int32_t top, int32_t width, int32_t height, UINT normalId, UINT hoverId,
                UINT pressedId, HWND owner, UINT command);
    void Draw(HDC dc) const;
    // Draws into a device context of the owner obtained for the purpose.
    void Redraw() const;

    void MouseMove(int32_t x, int32_t y);
    void ButtonDown();
    // A release while pressed sends the command to the owner and returns
    // once the owner has handled it.
    void ButtonUp();
    void Destroy();

    bool Contains(int32_t x, int32_t y) const { return state_.Contains(x, y); }

private:
    win32::Bitmap normal_;
    win32::Bitmap hover_;
    win32::Bitmap pressed_;
    ButtonState state_;
    HWND owner_ = nullptr;
    UINT command_ = 0;
};

}  // namespace viewer
