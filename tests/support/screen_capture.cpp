/*
 * Copies a rectangle of the screen into a 24-bit DIB through GDI, hands its bytes out as a
 * ScreenPixels and can store such pixels as a bitmap file. When a GDI step fails, the capture
 * comes back empty, with width and height 0.
 */
#include "support/screen_capture.h"

#include <cstdio>

#include "win32/bitmapfile.h"
#include "win32/dib.h"
#include "win32/gdi_objects.h"

namespace testsupport {

COLORREF ScreenPixels::At(int32_t x, int32_t y) const {
    const uint8_t* p = &bgr[size_t(y) * Stride() + size_t(x) * 3];
    return RGB(p[2], p[1], p[0]);
}

ScreenPixels CaptureScreen(const RECT& area) {
    ScreenPixels result;
    const int32_t width = area.right - area.left;
    const int32_t height = area.bottom - area.top;
    win32::WindowDc screen(nullptr);
    win32::MemoryDc memory(screen.get());
    if (!screen || !memory) return result;
    void* bits = nullptr;
    win32::Bitmap copy(win32::CreateDib(memory.get(), width, height, &bits));
    if (!copy || !bits) return result;
    {
        win32::Selection selected(memory.get(), copy.get());
        if (!BitBlt(memory.get(), 0, 0, width, height, screen.get(), area.left, area.top, SRCCOPY)) return result;
    }
    // GDI may batch its drawing calls, so the blit has to be flushed before the DIB's memory is
    // read directly.
    GdiFlush();
    result.width = width;
    result.height = height;
    const uint8_t* from = static_cast<const uint8_t*>(bits);
    result.bgr.assign(from, from + size_t(result.Stride()) * size_t(height));
    return result;
}

bool WriteBitmapFile(const char* path, const ScreenPixels& pixels) {
    FILE* out = std::fopen(path, "wb");
    if (!out) return false;
    const bool ok = win32::WriteBmp24(out, pixels.bgr.data(), pixels.width, pixels.height, pixels.Stride());
    // The file is closed even after a failed write, and the close counts too: buffered bytes may
    // fail to reach the disk only then.
    return std::fclose(out) == 0 && ok;
}

}  // namespace testsupport
