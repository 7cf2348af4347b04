// Owners for the window-side GDI handles: a brush, a window's device context
// and the painting context of WM_PAINT, each released on every path.
#pragma once
#include <windows.h>

namespace win32 {

// A brush made with CreateSolidBrush or the like.
class Brush {
public:
    explicit Brush(HBRUSH brush = nullptr) : brush_(brush) {}
    ~Brush() { reset(); }
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;

    HBRUSH get() const { return brush_; }
    explicit operator bool() const { return brush_ != nullptr; }
    void reset(HBRUSH brush = nullptr) {
        if (brush_) DeleteObject(brush_);
        brush_ = brush;
    }

private:
    HBRUSH brush_;
};

// GetDC for a window (the whole screen for null), released with it.
class WindowDc {
public:
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;

    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND window_;
    HDC dc_;
};

// BeginPaint and EndPaint around one WM_PAINT.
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
