// 24-bit (and, for the shell's providers, 32-bit) top-down DIB sections for
// GDI, and their pixel memory as the target of a reduction.
#pragma once
#include <windows.h>

#include <cstdint>

#include "imaging/image.h"
#include "imaging/resample.h"
#include "win32/scoped_handle.h"

namespace win32 {

struct MemoryDcTraits : NullIsNone<HDC> {
    static void Close(HDC dc) noexcept { DeleteDC(dc); }
};

// A memory device context, deleted with its owner.
class MemoryDc : public ScopedHandle<MemoryDcTraits> {
public:
    // Compatible with the screen when reference is null.
    explicit MemoryDc(HDC reference = nullptr) : ScopedHandle(CreateCompatibleDC(reference)) {}
};

inline void PutBackSelection(HDC dc, HGDIOBJ previous) { SelectObject(dc, previous); }

// Selects an object into a context and puts the previous one back.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object)
        : owner_({dc, dc && object ? SelectObject(dc, object) : nullptr}) {}

private:
    ScopedHandle<BoundTraits<HDC, HGDIOBJ, PutBackSelection>> owner_;
};

struct BitmapTraits : NullIsNone<HBITMAP> {
    static void Close(HBITMAP bitmap) noexcept { DeleteObject(bitmap); }
};

// Sole owner of a bitmap until release() hands it on.
using Bitmap = ScopedHandle<BitmapTraits>;

// An empty top-down DIB section of the given size, 24 or 32 bits per pixel,
// made for dc; null when GDI refuses (a side of 0 or less, no memory). bits,
// when given, receives the pixel memory.
HBITMAP CreateDib(HDC dc, int32_t width, int32_t height, void** bits = nullptr, int bitsPerPixel = 24);

// The pixel memory bits of a DIB section CreateDib made with the same
// sides and depth, for writing into (rows padded to 4 bytes). GDI may
// still hold drawing for it: GdiFlush before writing.
imaging::PixelTarget DibTarget(void* bits, int32_t width, int32_t height, int bitsPerPixel = 24);

// A new bitmap holding a top-down buffer of blue-green-red rows padded to 4
// bytes; null when the bitmap cannot be made. The buffer stays the caller's.
HBITMAP DibFromPixels(const uint8_t* pixels, int32_t width, int32_t height);

// The other way: bitmap's width by height pixels as top-down blue-green-red
// rows padded to 4 bytes, into rows (room for all of them); false when GDI
// cannot give every row.
bool PixelsFromDib(HDC dc, HBITMAP bitmap, int32_t width, int32_t height, uint8_t* rows);

}  // namespace win32
