/*
 * Steps through a JPEG stream from marker to marker by each segment's declared length, and lets a
 * callback decide where to stop. The frame-size lookup is such a callback, ending the walk at the
 * first frame header. The walk keeps its own offset and seeks before each marker, so a callback
 * may leave the stream anywhere.
 */
#include "nef/jpegmarkers.h"

#include "nef/limits.h"

namespace nef {

namespace {

enum : uint8_t {
    kSoi = 0xD8,
    kEoi = 0xD9,
    kSos = 0xDA,
    kTem = 0x01,
};

bool StandAlone(uint8_t marker) { return marker == kSoi || marker == kTem || (marker >= 0xD0 && marker <= 0xD7); }

}  // namespace

bool WalkJpegSegments(pmstd::istream& in, const JpegSegmentVisit& visit) {
    uint64_t at = in.tell();
    for (uint32_t markers = 0; markers < ReaderLimits::maxJpegMarkers; ++markers) {
        uint8_t head[2] = {};
        in.seek(at);
        if (!in.read(head, 2) || !in.good() || head[0] != 0xFF) return false;
        if (head[1] == 0xFF) {  // fill byte before a marker
            // One byte only, since the second FF may itself start the marker; fill bytes count
            // towards the limit too.
            ++at;
            continue;
        }
        at += 2;
        if (StandAlone(head[1])) continue;
        if (head[1] == kEoi || head[1] == kSos) return false;
        uint8_t len[2] = {};
        if (!in.read(len, 2)) return false;
        const uint32_t length = (uint32_t(len[0]) << 8) | len[1];
        if (length < 2) return false;  // cannot cover its own two bytes
        // The length counts itself: 17 at offset 4 gives 15 payload bytes at 6 and the next marker
        // at 21.
        if (visit(in, JpegSegment{head[1], at + 2, length - 2})) return true;
        at += length;
    }
    return false;
}

bool IsJpegFrameMarker(uint8_t marker) {
    // C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning) share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<JpegFrameSize> ReadJpegFrameSize(pmstd::istream& in) {
    std::optional<JpegFrameSize> found;
    WalkJpegSegments(in, [&](pmstd::istream& s, const JpegSegment& segment) {
        if (!IsJpegFrameMarker(segment.marker)) return false;
        uint8_t frame[5] = {};  // precision, height, width
        s.seek(segment.payload);
        // A frame header cut short ends the walk with no size; later ones are not tried.
        if (segment.length < sizeof frame || !s.read(frame, sizeof frame)) return true;
        found = JpegFrameSize{(uint32_t(frame[3]) << 8) | frame[4], (uint32_t(frame[1]) << 8) | frame[2]};
        return true;
    });
    return found;
}

}  // namespace nef
