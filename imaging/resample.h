// Scaling a part of a 24-bit picture to another size without GDI: an exact
// area average when reducing, bilinear interpolation when enlarging.
#pragma once
#include <cstdint>
#include <memory>

#include "imaging/image.h"

namespace imaging {

// True when the view describes a buffer that can be read: positive sides and
// a stride that holds a row.
bool IsUsable(const BgrView& source);

// True when rect is non-empty and lies inside the source.
bool Contains(const BgrView& source, const Rect& rect);

// Pixels a reduction writes into memory of the caller's (a DIB section, a
// part of a canvas): width x height pixels, rows stride bytes apart, each
// blue-green-red, followed by an opaque alpha byte when bytesPerPixel is 4.
struct PixelTarget {
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    uint64_t stride = 0;
    int32_t bytesPerPixel = 3;
};

// Which code reduces: the fastest there is (vector code where the processor
// and the weights allow), or the plain loops, which give the same bytes.
enum class Kernel { Fastest, Plain };

// Scales `rect` of `source` to width x height. Along an axis that shrinks,
// each destination pixel is the mean of the source area it covers, partial
// pixels weighted by their coverage, rounded to nearest; along an axis that
// grows, pixel centres are interpolated linearly; an axis of equal length is
// copied. Returns an empty image when the view, the rectangle or the size is
// not usable. Throws std::bad_alloc when memory runs out.
DecodedImage Resample(const BgrView& source, const Rect& rect, int32_t width, int32_t height,
                      Kernel kernel = Kernel::Fastest);

// The same for a picture decoded reduced (at a JPEG DCT scale): source stands
// for a fullWidth x fullHeight picture and rect is in the full size's pixels.
// Along an axis whose length is libjpeg's at M/8 (the full length times M/8,
// rounded up), each source pixel stands for 8/M full-size pixels and the
// last for what is left; along any other, each for an equal share. Each destination pixel is
// the exact area average of what it covers. With source at the full size
// this is Resample.
DecodedImage ResampleReduced(const BgrView& source, int32_t fullWidth, int32_t fullHeight, const Rect& rect,
                             int32_t width, int32_t height);

// ResampleReduced to the target's size, written into the target; false
// (nothing written) when the view, the rectangle or the target is not
// usable. Throws std::bad_alloc when memory runs out.
bool ResampleReducedInto(const BgrView& source, int32_t fullWidth, int32_t fullHeight, const Rect& rect,
                         const PixelTarget& target, Kernel kernel = Kernel::Fastest);

// ResampleReducedInto fed the source's rows in order as a decoder makes
// them, without the whole source in memory, where the vector code takes the
// reduction; the same bytes.
class RowReduction {
public:
    RowReduction();
    ~RowReduction();
    RowReduction(const RowReduction&) = delete;
    RowReduction& operator=(const RowReduction&) = delete;

    // Sets up the reduction of a sourceWidth x sourceHeight source, as
    // ResampleReducedInto takes it, into target. False, with nothing set up,
    // when the sizes, the rectangle or the target are not usable or the
    // vector code cannot take the reduction: the caller then reduces the
    // whole source. Throws std::bad_alloc when memory runs out.
    bool Start(int32_t sourceWidth, int32_t sourceHeight, int32_t fullWidth, int32_t fullHeight, const Rect& rect,
               const PixelTarget& target);
    // count source rows from row y on, stride bytes apart, each readable 8
    // bytes past its last pixel. Rows come in order; they write the target's
    // rows they complete.
    void Rows(const uint8_t* first, uint64_t stride, int32_t y, int32_t count);
    // Every target row written.
    bool Done() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace imaging
