// Uncompressed strip pictures and the orientation step.
#include <cstring>

#include "nef/limits.h"
#include "nef/tiff.h"

namespace nef {

namespace {

imaging::PixelBuffer AllocatePixels(uint64_t bytes) {
    void* p = bytes ? std::calloc(size_t(bytes), 1) : std::calloc(1, 1);
    return imaging::PixelBuffer(static_cast<uint8_t*>(p));
}

}  // namespace

bool TiffPage::ReadStrips(pmstd::istream& in) {
    const uint32_t bits8 = bitsPerSample ? bitsPerSample.u16(0) : 8;
    const uint32_t sampleBytes = bits8 / 8;
    const uint64_t stride = imaging::RowStride(width, 3);
    const uint64_t total = stride * height;

    imaging::DecodedImage image;
    image.pixels = AllocatePixels(total);
    if (!image.pixels) throw std::bad_alloc();
    image.width = int32_t(width);
    image.height = int32_t(height);

    uint8_t* const start = image.pixels.get();
    uint8_t* bmBits = start;
    uint64_t rowsLeft = height;
    uint64_t rowsWritten = 0;
    const uint32_t samples = samplesPerPixel;
    // Strips beyond the stored offsets stay black instead of being read from
    // the zero padding (offset 0) or past the list; samples wider than the
    // sample buffer are not read at all.
    const uint32_t count = sampleBytes <= 4 ? std::min<uint64_t>(stripCount, stripOffsets ? stripOffsets.count : 0) : 0;

    for (uint32_t k = 0; k < count && rowsWritten < height; ++k) {
        in.seek(stripOffsets.Offset(k));
        uint64_t rows = std::min<uint64_t>(rowsLeft, rowsPerStrip);
        for (uint64_t r = 0; r < rows && rowsWritten < height; ++r, ++rowsWritten) {
            bmBits = start + rowsWritten * stride;
            for (uint32_t x = 0; x < width && in.good(); ++x) {
                uint8_t value[4] = {};
                for (uint32_t s = 0; s < samples && s < 4; ++s) {
                    uint8_t raw[4] = {};
                    in.read(raw, sampleBytes);
                    uint32_t v = 0;
                    for (uint32_t b = 0; b < sampleBytes; ++b)
                        v = directory.bigEndian ? (v << 8) | raw[b] : v | (uint32_t(raw[b]) << (8 * b));
                    value[s] = uint8_t(bits8 > 8 ? v >> (bits8 - 8) : v);
                }
                // Rows start at rowsWritten * stride and rowsWritten < height, so
                // every pixel's three bytes lie inside the buffer.
                if (samples == 1) {
                    uint8_t grey = photometric == 0 ? uint8_t(255 - value[0]) : value[0];
                    bmBits[0] = bmBits[1] = bmBits[2] = grey;
                } else {
                    bmBits[0] = value[2];
                    bmBits[1] = value[1];
                    bmBits[2] = value[0];
                }
                bmBits += 3;
            }
        }
        rowsLeft -= rows;
    }
    bits = std::move(image);
    return true;
}

void TiffPage::ApplyOrientation() {
    const int16_t o = orientation;
    orientation = 1;
    if (!bits || o < 2 || o > 8) return;

    const uint64_t w = uint64_t(bits.width), h = uint64_t(bits.height);
    const bool swap = o >= 5;
    const uint64_t nw = swap ? h : w, nh = swap ? w : h;
    const uint64_t srcStride = imaging::RowStride(w, 3), dstStride = imaging::RowStride(nw, 3);
    imaging::PixelBuffer out = AllocatePixels(dstStride * nh);
    if (!out) throw OutOfMemory();

    const uint8_t* src = bits.pixels.get();
    for (uint64_t y = 0; y < h; ++y) {
        const uint8_t* row = src + y * srcStride;
        for (uint64_t x = 0; x < w; ++x) {
            uint64_t dx = x, dy = y;
            switch (o) {
            case 2: dx = w - 1 - x; dy = y; break;
            case 3: dx = w - 1 - x; dy = h - 1 - y; break;
            case 4: dx = x; dy = h - 1 - y; break;
            case 5: dx = y; dy = x; break;
            case 6: dx = h - 1 - y; dy = x; break;
            case 7: dx = h - 1 - y; dy = w - 1 - x; break;
            case 8: dx = y; dy = w - 1 - x; break;
            }
            std::memcpy(out.get() + dy * dstStride + dx * 3, row + x * 3, 3);
        }
    }
    bits.pixels = std::move(out);
    bits.width = int32_t(nw);
    bits.height = int32_t(nh);
    if (swap) std::swap(width, height);
}

}  // namespace nef
