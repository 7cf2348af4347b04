// Scaling a part of a 24-bit picture to another size without GDI: an exact
// area average when reducing, bilinear interpolation when enlarging.
#pragma once
#include <cstdint>

#include "imaging/jpeg.h"

namespace imaging {

// A read-only view of blue-green-red pixels, top row first, rows `stride`
// bytes apart (the layout of a decoded picture).
struct BgrView {
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    uint64_t stride = 0;
};

struct PixelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// A picture in the same layout, owning its pixels; padding bytes are 0.
struct BgrImage {
    PixelBuffer pixels;
    int32_t width = 0;
    int32_t height = 0;

    uint64_t Stride() const { return RowStride(uint64_t(width), 3); }
    BgrView View() const { return {pixels.get(), width, height, Stride()}; }
};

// True when the view describes a buffer that can be read: positive sides and
// a stride that holds a row.
bool IsUsable(const BgrView& source);

// True when rect is non-empty and lies inside the source.
bool Contains(const BgrView& source, const PixelRect& rect);

// Scales `rect` of `source` to width x height. Along an axis that shrinks,
// each destination pixel is the mean of the source area it covers, partial
// pixels weighted by their coverage, rounded to nearest; along an axis that
// grows, pixel centres are interpolated linearly; an axis of equal length is
// copied. Returns an empty image when the view, the rectangle or the size is
// not usable. Throws std::bad_alloc when memory runs out.
BgrImage Resample(const BgrView& source, const PixelRect& rect, int32_t width, int32_t height);

}  // namespace imaging
