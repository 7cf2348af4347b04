/*
 * Shows the bitmap that ButtonState picks and repaints when a mouse event reports a change. Create
 * comes first, as it supplies the owner window that Redraw draws on and ButtonUp sends the command
 * to; after Destroy, Draw finds no bitmap and paints nothing.
 */
#include "viewer/win32/bitmap_button.h"

#include "win32/gdi_objects.h"

namespace viewer {

namespace {

HBITMAP LoadImageResource(UINT id) { return LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id)); }

}  // namespace

void BitmapButton::Create(int32_t left, int32_t top, int32_t width, int32_t height, UINT normalId, UINT hoverId,
                          UINT pressedId, HWND owner, UINT command) {
    state_ = ButtonState(left, top, width, height);
    owner_ = owner;
    command_ = command;
    normal_.reset(LoadImageResource(normalId));
    hover_.reset(LoadImageResource(hoverId));
    pressed_.reset(LoadImageResource(pressedId));
}

void BitmapButton::Draw(HDC dc) const {
    const win32::Bitmap* image = &normal_;
    if (state_.Image() == ButtonImage::Hover) image = &hover_;
    if (state_.Image() == ButtonImage::Pressed) image = &pressed_;
    if (!*image) return;
    win32::MemoryDc memory(dc);
    if (!memory) return;
    // Declared after memory, so it is undone first: the bitmap leaves the context before the
    // context is deleted.
    win32::Selection selected(memory.get(), image->get());
    BitBlt(dc, state_.left, state_.top, state_.width, state_.height, memory.get(), 0, 0, SRCCOPY);
}

void BitmapButton::Redraw() const {
    win32::WindowDc dc(owner_);
    if (dc) Draw(dc.get());
}

void BitmapButton::MouseMove(int32_t x, int32_t y) {
    if (state_.MouseMove(x, y)) Redraw();
}

void BitmapButton::ButtonDown() {
    if (state_.ButtonDown()) Redraw();
}

void BitmapButton::ButtonUp() {
    if (!state_.ButtonUp()) return;
    // Before the command, since SendMessageW does not return until the owner has handled it.
    Redraw();
    SendMessageW(owner_, WM_COMMAND, WPARAM(command_), 0);
}

void BitmapButton::Destroy() {
    normal_.reset();
    hover_.reset();
    pressed_.reset();
}

}  // namespace viewer
