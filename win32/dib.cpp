#include "win32/dib.h"

#include <cstring>

namespace win32 {

namespace {

// Device-dependent RGB (wingdi.h of MinGW has no name for it).
constexpr DWORD kDeviceRgb = 1;

// Top-down BI_RGB rows of the given sides and depth; the other fields zero.
BITMAPINFOHEADER TopDownHeader(int32_t width, int32_t height, int bitsPerPixel) {
    BITMAPINFOHEADER header;
    std::memset(&header, 0, sizeof header);
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = -height;
    header.biPlanes = 1;
    header.biBitCount = WORD(bitsPerPixel);
    header.biCompression = BI_RGB;
    return header;
}

}  // namespace

HBITMAP CreateDib(HDC dc, int32_t width, int32_t height, void** bits, int bitsPerPixel) {
    // The V4 header adds to the plain one only that its RGB is the device's.
    const BITMAPINFOHEADER plain = TopDownHeader(width, height, bitsPerPixel == 32 ? 32 : 24);
    BITMAPV4HEADER header;
    std::memset(&header, 0, sizeof header);
    std::memcpy(&header, &plain, sizeof plain);
    header.bV4Size = sizeof header;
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

bool PixelsFromDib(HDC dc, HBITMAP bitmap, int32_t width, int32_t height, uint8_t* rows) {
    if (!bitmap || !rows || width <= 0 || height <= 0) return false;
    BITMAPINFOHEADER format = TopDownHeader(width, height, 24);
    return GetDIBits(dc, bitmap, 0, UINT(height), rows, reinterpret_cast<BITMAPINFO*>(&format), DIB_RGB_COLORS) ==
           height;
}

imaging::PixelTarget DibTarget(void* bits, int32_t width, int32_t height, int bitsPerPixel) {
    if (!bits || width <= 0 || height <= 0) return {};
    const uint64_t bytesPerPixel = bitsPerPixel == 32 ? 4 : 3;
    return imaging::PixelTarget{static_cast<uint8_t*>(bits), width, height,
                                imaging::RowStride(uint64_t(width), bytesPerPixel), int32_t(bytesPerPixel)};
}

}  // namespace win32
