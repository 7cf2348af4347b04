// Full JPEG decoding of an embedded preview, from the start of the input.
#include <cstdint>

#include "fuzz/memory_file.h"
#include "imaging/jpeg.h"
#include "nef/limits.h"
#include "nef/preview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pmstd::memorysource bytes(data, size);
    imaging::JpegResult r = imaging::DecodeJpeg(bytes, 0, nef::ReaderJpegLimits(size));
    if (!r.ok) {
        // A failed decode must not hand back a pixel buffer.
        if (r.pixels) __builtin_trap();
        return 0;
    }
    if (r.width <= 0 || r.height <= 0 || r.components < 1 || r.components > 4) __builtin_trap();
    // Both factors are widened before multiplying: 65536 x 65536 would overflow 32 bits and slip
    // under the limit.
    if (uint64_t(r.width) * uint64_t(r.height) > nef::ReaderLimits::maxPixels) __builtin_trap();
    // The second argument is the whole picture's size in bytes, row stride times height.
    fuzzing::TouchEnds(r.pixels.get(), imaging::RowStride(uint64_t(r.width), uint64_t(r.components)) * uint64_t(r.height));
    return 0;
}
