// The one walk over JPEG marker segments, without decoding anything: the
// frame size of a page's preview when its directory has none, and the
// segments of a JPEG file (nef/jpegfile.h). Every multi-byte number in a
// JPEG stream is big-endian.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "nef/stream.h"

namespace nef {

struct JpegSegment {
    uint8_t marker = 0;
    uint64_t payload = 0;  // offset of the bytes after the length
    uint32_t length = 0;   // payload bytes the segment claims
};

// Returns true to end the walk; may read from the stream it is given.
using JpegSegmentVisit = std::function<bool(pmstd::istream& in, const JpegSegment& segment)>;

// Walks the marker segments from in's position: fill bytes and the markers
// without a length (start of image, TEM, restarts) are passed over, and each
// segment with a length goes to visit. True when visit ended the walk; false
// when the scan data or the end of image begins, the bytes stop looking like
// markers, a read fails, in is not good, or ReaderLimits::maxJpegMarkers
// markers have been passed.
bool WalkJpegSegments(pmstd::istream& in, const JpegSegmentVisit& visit);

// Any start-of-frame marker: baseline, extended, progressive, lossless, in
// either coding.
bool IsJpegFrameMarker(uint8_t marker);

struct JpegFrameSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// The size in the first frame header the walk from in's position meets.
std::optional<JpegFrameSize> ReadJpegFrameSize(pmstd::istream& in);

}  // namespace nef
