#include "win32/dib.h"

#include <cstring>

namespace win32 {

namespace {

// Device-dependent RGB (wingdi.h of MinGW has no name for it).
constexpr DWORD kDeviceRgb = 1;

}  // namespace

HBITMAP CreateDib(HDC dc, int32_t width, int32_t height, void** bits) {
    // The V4 header is zero-filled apart from the fields that describe a
    // plain device-RGB 24-bit top-down bitmap.
    BITMAPV4HEADER header;
    std::memset(&header, 0, sizeof header);
    header.bV4Size = sizeof header;
    header.bV4Width = width;
    header.bV4Height = -height;
    header.bV4Planes = 1;
    header.bV4BitCount = 24;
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

HBITMAP Dib32FromBitmap(HBITMAP bitmap) {
    BITMAP info{};
    if (!bitmap || !GetObject(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return nullptr;
    BITMAPINFOHEADER format;
    std::memset(&format, 0, sizeof format);
    format.biSize = sizeof format;
    format.biWidth = info.bmWidth;
    format.biHeight = -info.bmHeight;
    format.biPlanes = 1;
    format.biBitCount = 32;
    format.biCompression = BI_RGB;

    MemoryDc dc;
    if (!dc) return nullptr;
    void* memory = nullptr;
    Bitmap copy(CreateDIBSection(dc.get(), reinterpret_cast<BITMAPINFO*>(&format), DIB_RGB_COLORS, &memory, nullptr, 0));
    if (!copy || !memory) return nullptr;
    if (GetDIBits(dc.get(), bitmap, 0, UINT(info.bmHeight), memory, reinterpret_cast<BITMAPINFO*>(&format),
                  DIB_RGB_COLORS) != info.bmHeight)
        return nullptr;
    auto* pixel = static_cast<uint8_t*>(memory);
    for (size_t i = 0, n = size_t(info.bmWidth) * size_t(info.bmHeight); i < n; ++i) pixel[i * 4 + 3] = 0xFF;
    return copy.release();
}

void StretchDib(HDC dest, const imaging::Rect& target, Bitmap picture, const imaging::Rect& source) {
    MemoryDc dc(dest);
    if (!dc || !picture) return;
    {
        Selection selected(dc.get(), picture.get());
        SetStretchBltMode(dest, HALFTONE);
        // HALFTONE wants the brush origin reset after the mode is set.
        SetBrushOrgEx(dest, 0, 0, nullptr);
        StretchBlt(dest, target.x, target.y, target.width, target.height, dc.get(), source.x, source.y, source.width,
                   source.height, SRCCOPY);
    }
    // Only once it is selected out can the bitmap be deleted.
    picture.reset();
}

}  // namespace win32
