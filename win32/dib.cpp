#include "win32/dib.h"

#include <cstring>

namespace win32 {

namespace {

// Device-dependent RGB (wingdi.h of MinGW has no name for it).
constexpr DWORD kDeviceRgb = 1;

}  // namespace

HBITMAP CreateDib(HDC dc, int32_t width, int32_t height, void** bits, int bitsPerPixel) {
    // The V4 header is zero-filled apart from the fields that describe a
    // plain device-RGB 24-bit top-down bitmap.
    BITMAPV4HEADER header;
    std::memset(&header, 0, sizeof header);
    header.bV4Size = sizeof header;
    header.bV4Width = width;
    header.bV4Height = -height;
    header.bV4Planes = 1;
    header.bV4BitCount = WORD(bitsPerPixel == 32 ? 32 : 24);
    header.bV4V4Compression = BI_RGB;
    header.bV4CSType = kDeviceRgb;

    void* memory = nullptr;
    HBITMAP bitmap = nullptr;
    // A negative height would turn the bitmap bottom-up instead of failing.
    if (width > 0 && height > 0) {
        bitmap = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &memory, nullptr, 0);
    }
    if (bits) *bits = bitmap ? memory : nullptr;
    return bitmap;
}

HBITMAP DibFromPixels(const uint8_t* pixels, int32_t width, int32_t height) {
    MemoryDc dc;
    if (!dc) return nullptr;
    HBITMAP bitmap = CreateDib(dc.get(), width, height);
    if (!bitmap || !pixels) return bitmap;

    Selection selected(dc.get(), bitmap);
    BITMAPINFOHEADER format;
    std::memset(&format, 0, sizeof format);
    format.biSize = sizeof format;
    if (GetDIBits(dc.get(), bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&format), DIB_RGB_COLORS)) {
        // GetDIBits describes the rows bottom-up; the buffer is top-down.
        format.biHeight = -format.biHeight;
        SetDIBits(dc.get(), bitmap, 0, UINT(height), pixels, reinterpret_cast<BITMAPINFO*>(&format), DIB_RGB_COLORS);
    }
    return bitmap;
}

imaging::PixelTarget DibTarget(void* bits, int32_t width, int32_t height, int bitsPerPixel) {
    if (!bits || width <= 0 || height <= 0) return {};
    const uint64_t bytesPerPixel = bitsPerPixel == 32 ? 4 : 3;
    return imaging::PixelTarget{static_cast<uint8_t*>(bits), width, height,
                                imaging::RowStride(uint64_t(width), bytesPerPixel), int32_t(bytesPerPixel)};
}

}  // namespace win32
