// JPEG decoding of embedded previews over libjpeg (API 62).
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace imaging {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
// Pixel memory comes from calloc/malloc so that the C decoder can own it
// across libjpeg's non-local error return.
using PixelBuffer = std::unique_ptr<uint8_t[], FreeDeleter>;

// Row stride of a buffer: bytes per row rounded up to a multiple of 4.
inline uint64_t RowStride(uint64_t width, uint64_t components) {
    return (width * components + 3) & ~uint64_t{3};
}

struct JpegResult {
    bool ok = false;
    // Pixels decoding was started for, also when it then failed (0 when the
    // stream was refused before decoding).
    uint64_t attemptedPixels = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t components = 0;
    PixelBuffer pixels;  // height rows of RowStride(width, components) bytes
};

struct JpegLimits {
    uint64_t bytesAvailable = 0;  // bytes of file from the start of the stream
    uint64_t maxPixels = 0;       // largest frame accepted
    bool refuseCmyk = false;      // refuse 4-component streams after the header
};

// Decodes the JPEG stream at the file's current position at full size.
// Streams that claim more pixels than the limits allow, or far more than
// bytesAvailable could code, are refused before anything large is allocated.
JpegResult DecodeJpeg(FILE* file, const JpegLimits& limits);
// The same with the reader's largest picture as the only size limit.
JpegResult DecodeJpeg(FILE* file, uint64_t bytesAvailable);

}  // namespace imaging
