// What the screen shows, read back as pixels: for tests that look at real
// windows as a user would see them.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

namespace testsupport {

struct ScreenPixels {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bgr;  // top-down rows of blue, green, red, padded to 4 bytes

    uint32_t Stride() const { return (uint32_t(width) * 3 + 3) & ~3u; }
    // RGB of one pixel, as a COLORREF; (x, y) must lie inside.
    COLORREF At(int32_t x, int32_t y) const;
};

// The screen's pixels inside area (screen coordinates); empty when GDI
// cannot read them.
ScreenPixels CaptureScreen(const RECT& area);

// Writes the pixels as a 24-bit bitmap file (win32/bitmapfile.h); false
// when it cannot.
bool WriteBitmapFile(const char* path, const ScreenPixels& pixels);

}  // namespace testsupport
