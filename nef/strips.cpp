// Uncompressed strip pictures, and the page's orientation step (the turn
// itself is imaging/orientation's).
#include <algorithm>
#include <cstring>
#include <memory>

#include "imaging/orientation.h"
#include "nef/limits.h"
#include "nef/tiff.h"
#include "nef/tiff_internal.h"

namespace nef {

namespace {

// How one page's samples turn into blue-green-red pixels.
struct SampleLayout {
    uint32_t sampleBytes;  // 1 to 4
    uint32_t samples;      // samples read per pixel: at most 4
    uint32_t bits;         // BitsPerSample
    bool bigEndian;
    bool minIsWhite;       // grey stored inverted (PhotometricInterpretation 0)

    size_t PixelBytes() const { return size_t(samples) * sampleBytes; }

    uint8_t Value(const uint8_t* raw) const {
        uint32_t v = 0;
        for (uint32_t b = 0; b < sampleBytes; ++b)
            v = bigEndian ? (v << 8) | raw[b] : v | (uint32_t(raw[b]) << (8 * b));
        return uint8_t(bits > 8 ? v >> (bits - 8) : v);
    }
};

// Converts `pixels` packed pixels of src into consecutive pixels of the
// picture from (x, y) on, wrapping at the row's end.
void ConvertPixels(const SampleLayout& l, const uint8_t* src, uint64_t pixels, uint8_t* start, uint64_t stride,
                   uint32_t width, uint64_t y, uint32_t x) {
    const size_t pb = l.PixelBytes();
    while (pixels > 0) {
        uint8_t* dst = start + y * stride + uint64_t(x) * 3;
        const uint32_t run = uint32_t(std::min<uint64_t>(pixels, width - x));
        if (l.bits == 8 && l.samples >= 3) {
            // 8-bit RGB and RGBA: the direct path.
            for (uint32_t i = 0; i < run; ++i, src += pb, dst += 3) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            }
        } else if (l.samples == 1) {
            for (uint32_t i = 0; i < run; ++i, src += pb, dst += 3) {
                const uint8_t v = l.Value(src);
                dst[0] = dst[1] = dst[2] = l.minIsWhite ? uint8_t(255 - v) : v;
            }
        } else {
            for (uint32_t i = 0; i < run; ++i, src += pb, dst += 3) {
                uint8_t value[4] = {};
                for (uint32_t s = 0; s < l.samples; ++s) value[s] = l.Value(src + s * l.sampleBytes);
                dst[0] = value[2];
                dst[1] = value[1];
                dst[2] = value[0];
            }
        }
        pixels -= run;
        x = 0;
        ++y;
    }
}

// Rows read per call: a few hundred kilobytes of samples at a time.
constexpr size_t kChunkBytes = 256 * 1024;

}  // namespace

bool TiffPage::ReadStrips(pmstd::istream& in) {
    const uint32_t bits8 = bitsPerSample ? bitsPerSample.u16(0) : 8;
    const uint32_t sampleBytes = bits8 / 8;
    const uint64_t stride = imaging::RowStride(width, 3);
    const uint64_t total = stride * height;

    // Every byte is written below: converted pixels, then zeros for the
    // rest, so the memory need not be cleared first.
    imaging::DecodedImage image;
    image.pixels.reset(static_cast<uint8_t*>(std::malloc(total ? size_t(total) : 1)));
    if (!image.pixels) throw std::bad_alloc();
    image.width = int32_t(width);
    image.height = int32_t(height);

    const SampleLayout layout{sampleBytes, std::min<uint32_t>(samplesPerPixel, 4), bits8, directory.bigEndian,
                              photometric == 0};
    const size_t pixelBytes = layout.PixelBytes();
    const uint64_t rowBytes = uint64_t(width) * pixelBytes;
    // Strips beyond the stored offsets stay black instead of being read from
    // the zero padding (offset 0) or past the list; samples wider than the
    // sample buffer are not read at all.
    const uint32_t count = sampleBytes <= 4 ? std::min<uint64_t>(stripCount, stripOffsets ? stripOffsets.count : 0) : 0;
    const uint64_t chunkRows = rowBytes ? std::max<uint64_t>(1, kChunkBytes / rowBytes) : height;
    // Filled by each read before use; only a short read's tail is zeroed.
    std::unique_ptr<uint8_t[]> samples;
    size_t capacity = 0;
    // 8-bit RGB rows without padding are read straight into the picture
    // and turned to blue-green-red where they lie.
    const bool inPlace = layout.bits == 8 && layout.samples == 3 && rowBytes == stride;
    // Pixels are written from the first on, in order, until a read fails.
    uint64_t written = 0;

    uint64_t rowsLeft = height;
    uint64_t rowsWritten = 0;
    for (uint32_t k = 0; k < count && rowsWritten < height; ++k) {
        in.seek(stripOffsets.Offset(k));
        const uint64_t rows = std::min<uint64_t>(rowsLeft, rowsPerStrip);
        const uint64_t take = std::min<uint64_t>(rows, height - rowsWritten);
        // Once a read has failed no further pixel is written. Samples of
        // no bytes read as 0.
        for (uint64_t r = 0; r < take && in.good() && width > 0;) {
            const uint64_t n = std::min(chunkRows, take - r);
            const size_t want = size_t(n * rowBytes);
            if (inPlace) {
                uint8_t* rows = image.pixels.get() + (rowsWritten + r) * stride;
                const size_t got = want ? in.ReadAvailable(rows, want) : 0;
                uint64_t pixels = n * width;
                if (got < want) {
                    pixels = std::min<uint64_t>(pixels, got / pixelBytes + 1);
                    std::memset(rows + got, 0, size_t(pixels * pixelBytes - got));
                }
                for (uint64_t i = 0; i < pixels; ++i) std::swap(rows[i * 3], rows[i * 3 + 2]);
                written = (rowsWritten + r) * width + pixels;
                r += n;
                continue;
            }
            if (std::max<size_t>(want, 1) > capacity) {
                capacity = std::max<size_t>(want, 1);
                samples.reset(new uint8_t[capacity]);
            }
            const size_t got = want ? in.ReadAvailable(samples.get(), want) : 0;
            uint64_t pixels = n * width;
            if (got < want) {
                // The pixel the file ran out in is still written, from the
                // bytes there were and zeros, as every pixel before it.
                pixels = std::min<uint64_t>(pixels, got / pixelBytes + 1);
                std::fill(samples.get() + got, samples.get() + pixels * pixelBytes, 0);
            }
            ConvertPixels(layout, samples.get(), pixels, image.pixels.get(), stride, width, rowsWritten + r, 0);
            written = (rowsWritten + r) * width + pixels;
            r += n;
        }
        rowsWritten += take;
        rowsLeft -= rows;
    }
    // What no strip gave stays black, and the padding of every row zero.
    uint8_t* const out = image.pixels.get();
    const uint64_t fullRows = width ? written / width : 0;
    if (stride > uint64_t(width) * 3)
        for (uint64_t y = 0; y < fullRows; ++y) std::memset(out + y * stride + width * 3, 0, size_t(stride - width * 3));
    if (fullRows < height) {
        const uint64_t from = fullRows * stride + (written - fullRows * width) * 3;
        std::memset(out + from, 0, size_t(total - from));
    }
    bits = std::move(image);
    return true;
}

void TiffPage::ApplyOrientation() {
    const int o = orientation;
    orientation = 1;
    if (!bits || o == imaging::kUpright || !imaging::IsOrientation(o)) return;
    imaging::DecodedImage turned = imaging::Oriented(bits.View(), o);
    if (!turned) throw OutOfMemory();
    bits = std::move(turned);
    if (imaging::SwapsSides(o)) std::swap(width, height);
}

}  // namespace nef
