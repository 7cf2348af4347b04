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

// A window's context goes back to the window that gave it.
struct WindowContext {
    HWND window = nullptr;
    HDC dc = nullptr;
    bool operator==(const WindowContext& other) const { return window == other.window && dc == other.dc; }
};

struct WindowDcTraits {
    using Handle = WindowContext;
    static Handle None() noexcept { return {}; }
    static bool Valid(const Handle& handle) noexcept { return handle.dc != nullptr; }
    static void Close(const Handle& handle) noexcept { ReleaseDC(handle.window, handle.dc); }
};

// GetDC for a window (the whole screen for null), released with it.
class WindowDc {
public:
    explicit WindowDc(HWND window) : owner_(WindowContext{window, GetDC(window)}) {}

    HDC get() const { return owner_.get().dc; }
    explicit operator bool() const { return owner_.valid(); }

private:
    ScopedHandle<WindowDcTraits> owner_;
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
