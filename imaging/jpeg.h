// JPEG decoding of embedded previews over libjpeg (API 62).
#pragma once
#include <cstdint>
#include <string>

#include "imaging/bytesource.h"
#include "imaging/image.h"

namespace imaging {

struct JpegResult {
    bool ok = false;
    // Refused by a size limit, or libjpeg's working memory ran out: the
    // stream may be sound, it is only past what the caller allows.
    bool pastLimit = false;
    // Pixels decoding was started for, also when it then failed (0 when the
    // stream was refused before decoding).
    uint64_t attemptedPixels = 0;
    int32_t width = 0;   // of the pixels: reduced when the output asked for it
    int32_t height = 0;
    int32_t fullWidth = 0;  // the stream's own size
    int32_t fullHeight = 0;
    int32_t components = 0;
    PixelBuffer pixels;  // height rows of RowStride(width, components) bytes; none when handed on
    bool handedOn = false;  // the rows went to the output's sink
    // Bytes of source the attempt read, counted in the 4 KiB reads libjpeg's
    // own file reader makes: what it cost against a read budget.
    uint64_t bytesRead = 0;
    // libjpeg's error, or its first warning (a damaged stream that still
    // decoded); empty when there was none. libjpeg prints nothing itself.
    std::string message;
};

// What one stream may cost; the caller fills it from its own limits.
struct JpegLimits {
    uint64_t bytesAvailable = 0;  // bytes of file from the start of the stream
    uint64_t maxPixels = 0;       // largest frame accepted
    uint64_t pixelsPerByte = 0;   // pixels a frame may claim per byte available
    long maxMemory = 0;           // libjpeg's working memory for the stream; 0: no cap
    bool refuseCmyk = false;      // refuse 4-component streams after the header
};

// Rows taken as they decode instead of as one picture: libjpeg's rows go to
// `rows` a band at a time, top to bottom, and no picture is kept. Offered
// for 3-component output only. Both are called between libjpeg's calls, so
// neither may throw.
struct RowSink {
    // Once the decoded size is known, before any row: true to take the
    // rows, false to have the picture whole as without a sink.
    bool (*begin)(void* context, int32_t width, int32_t height, int32_t fullWidth, int32_t fullHeight) = nullptr;
    // count rows from row y on, stride bytes apart; a band can be read
    // kRowSinkSpare bytes past its last row's pixels. Rows libjpeg did not
    // reach come as zeros.
    void (*rows)(void* context, const uint8_t* first, uint64_t stride, int32_t y, int32_t count) = nullptr;
    void* context = nullptr;
};
constexpr uint64_t kRowSinkSpare = 16;

// What the caller wants the pixels as.
struct JpegOutput {
    // Colour and grey streams as blue-green-red (3 components); CMYK stays
    // as stored.
    bool bgr = false;
    // Nonzero: reduce with libjpeg's DCT scaling for a picture that will be
    // fitted into this box, by DctDenominatorFor (1/2, 1/4, 1/8), or with
    // eighths by DctEighthsFor (any M/8).
    int32_t boxWidth = 0;
    int32_t boxHeight = 0;
    bool eighths = false;
    const RowSink* sink = nullptr;  // blue-green-red rows go here when its begin takes them
};

// A frame of width x height (at most 65535 each) that the limits refuse:
// more pixels than they allow, or far more than bytesAvailable could code.
bool FramePastLimit(uint64_t width, uint64_t height, const JpegLimits& limits);

// Decodes the JPEG stream that starts at offset in bytes.
// Streams that claim more pixels than the limits allow, or far more than
// bytesAvailable could code, are refused before anything large is allocated.
JpegResult DecodeJpeg(ByteSource& bytes, uint64_t offset, const JpegLimits& limits,
                      const JpegOutput& output = JpegOutput());

}  // namespace imaging
