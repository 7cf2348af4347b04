/*
 * Copies a rectangle of the screen into memory through GDI and saves such a copy as a 24-bit BMP
 * file. CaptureScreen fills a ScreenPixels with rows running top-down and each pixel stored blue
 * first; At reads one pixel back from it, and WriteBitmapFile writes the same bytes unchanged
 * behind two headers. A capture that fails at any checked step returns the ScreenPixels as it was
 * default-constructed.
 */
#include "win32/screen_capture.h"

#include <cstdio>

#include "win32/dib.h"
#include "win32/gdi_objects.h"

namespace win32 {

COLORREF ScreenPixels::At(int32_t x, int32_t y) const {
    const uint8_t* p = &bgr[size_t(y) * Stride() + size_t(x) * 3];
    return RGB(p[2], p[1], p[0]);
}

ScreenPixels CaptureScreen(const RECT& area) {
    ScreenPixels result;
    const int32_t width = area.right - area.left;
    const int32_t height = area.bottom - area.top;
    WindowDc screen(nullptr);
    MemoryDc memory(screen.get());
    if (!screen || !memory) return result;
    void* bits = nullptr;
    Bitmap copy(CreateDib(memory.get(), width, height, &bits));
    if (!copy || !bits) return result;
    {
        Selection selected(memory.get(), copy.get());
        if (!BitBlt(memory.get(), 0, 0, width, height, screen.get(), area.left, area.top, SRCCOPY)) return result;
    }
    // GDI may batch drawing calls, so the flush has to come before the bitmap's memory is read
    // directly.
    GdiFlush();
    result.width = width;
    result.height = height;
    const uint8_t* from = static_cast<const uint8_t*>(bits);
    result.bgr.assign(from, from + size_t(result.Stride()) * size_t(height));
    return result;
}

bool WriteBitmapFile(const char* path, const ScreenPixels& pixels) {
    const uint32_t imageBytes = pixels.Stride() * uint32_t(pixels.height);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    // The headers take 14 + 40 = 54 bytes, so the pixels start at offset 54.
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + imageBytes;
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = pixels.width;
    info.biHeight = -pixels.height;  // top-down, as captured
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = imageBytes;

    FILE* out = std::fopen(path, "wb");
    if (!out) return false;
    bool ok = std::fwrite(&file, sizeof file, 1, out) == 1 && std::fwrite(&info, sizeof info, 1, out) == 1 &&
              std::fwrite(pixels.bgr.data(), 1, pixels.bgr.size(), out) == pixels.bgr.size();
    // Closing comes first in the expression so that it happens even after a failed write; a failed
    // close also gives false.
    ok = std::fclose(out) == 0 && ok;
    return ok;
}

}  // namespace win32
