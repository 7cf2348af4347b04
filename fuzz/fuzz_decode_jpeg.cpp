// Full JPEG decoding of an embedded preview, from the start of the input;
// then again with the rows handed on a band at a time, as thumbnails take
// them: in order, inside the picture, readable past the band's last row.
#include <cstdint>

#include "fuzz/memory_file.h"
#include "imaging/jpeg.h"
#include "nef/limits.h"
#include "nef/preview.h"

namespace {

struct Bands {
    int32_t width = 0;
    int32_t height = 0;
    int32_t next = 0;  // the row the next band must start at

    static bool Begin(void* context, int32_t width, int32_t height, int32_t fullWidth, int32_t fullHeight) {
        Bands& b = *static_cast<Bands*>(context);
        if (width <= 0 || height <= 0 || width > fullWidth || height > fullHeight) __builtin_trap();
        b.width = width;
        b.height = height;
        return true;
    }
    static void Rows(void* context, const uint8_t* first, uint64_t stride, int32_t y, int32_t count) {
        Bands& b = *static_cast<Bands*>(context);
        if (y != b.next || count <= 0 || y + count > b.height || stride < uint64_t(b.width) * 3) __builtin_trap();
        fuzzing::TouchEnds(first, stride * uint64_t(count - 1) + uint64_t(b.width) * 3 + imaging::kRowSinkSpare);
        b.next = y + count;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pmstd::memorysource bytes(data, size);
    imaging::JpegResult r = imaging::DecodeJpeg(bytes, 0, nef::ReaderJpegLimits(size));
    if (!r.ok) {
        if (r.pixels) __builtin_trap();
        return 0;
    }
    if (r.width <= 0 || r.height <= 0 || r.components < 1 || r.components > 4) __builtin_trap();
    if (uint64_t(r.width) * uint64_t(r.height) > nef::ReaderLimits::maxPixels) __builtin_trap();
    fuzzing::TouchEnds(r.pixels.get(), imaging::RowStride(uint64_t(r.width), uint64_t(r.components)) * uint64_t(r.height));

    Bands bands;
    const imaging::RowSink sink{Bands::Begin, Bands::Rows, &bands};
    imaging::JpegOutput output;
    output.bgr = true;
    output.sink = &sink;
    const imaging::JpegResult handed = imaging::DecodeJpeg(bytes, 0, nef::ReaderJpegLimits(size), output);
    if (handed.handedOn && (handed.pixels || !handed.ok || bands.next != bands.height)) __builtin_trap();
    return 0;
}
