// Owners for the window-side GDI handles: a brush, a window's device context
// and the painting context of WM_PAINT, each released on every path.
#pragma once
#include <windows.h>

#include "win32/scoped_handle.h"

namespace win32 {

struct BrushTraits : NullIsNone<HBRUSH> {
    static void Close(HBRUSH brush) noexcept { DeleteObject(brush); }
};

// A brush made with CreateSolidBrush or the like.
using Brush = ScopedHandle<BrushTraits>;

inline void ReleaseWindowDc(HWND window, HDC dc) { ReleaseDC(window, dc); }

// GetDC for a window (the whole screen for null), released with it.
class WindowDc {
public:
    explicit WindowDc(HWND window) : owner_({window, GetDC(window)}) {}

    HDC get() const { return owner_.get().handle; }
    explicit operator bool() const { return owner_.valid(); }

private:
    ScopedHandle<BoundTraits<HWND, HDC, ReleaseWindowDc>> owner_;
};

// BeginPaint and EndPaint around one WM_PAINT. EndPaint is due even when
// BeginPaint gave no context, so this is a scope rather than an owner.
class PaintDc {
public:
    explicit PaintDc(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
    ~PaintDc() { EndPaint(window_, &paint_); }
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;

    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

}  // namespace win32
