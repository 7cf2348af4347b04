#include "nef/jpegfile.h"

#include <cstring>

#include "nef/limits.h"

namespace nef {

namespace {

enum : uint8_t {
    kSoi = 0xD8,
    kEoi = 0xD9,
    kSos = 0xDA,
    kApp1 = 0xE1,
    kTem = 0x01,
};

struct Segment {
    uint8_t marker = 0;
    uint64_t payload = 0;  // offset of the bytes after the length
    uint32_t length = 0;   // payload bytes the segment claims
};

bool StandAlone(uint8_t marker) { return marker == kSoi || marker == kTem || (marker >= 0xD0 && marker <= 0xD7); }

// Calls visit for each segment from the one after the start-of-image marker
// at start until visit returns true, the scan data begins, the bytes stop
// looking like markers, or the limit is reached.
template <class Visit>
bool WalkSegments(pmstd::source& bytes, uint64_t start, Visit visit) {
    uint64_t at = start + 2;
    for (uint32_t markers = 0; markers < ReaderLimits::maxJpegMarkers; ++markers) {
        uint8_t head[2] = {};
        if (bytes.readAt(at, head, 2) != 2 || head[0] != 0xFF) return false;
        if (head[1] == 0xFF) {  // fill byte before a marker
            ++at;
            continue;
        }
        at += 2;
        if (StandAlone(head[1])) continue;
        if (head[1] == kEoi || head[1] == kSos) return false;
        uint8_t len[2] = {};
        if (bytes.readAt(at, len, 2) != 2) return false;
        const uint32_t length = (uint32_t(len[0]) << 8) | len[1];
        if (length < 2) return false;  // cannot cover its own two bytes
        if (visit(Segment{head[1], at + 2, length - 2})) return true;
        at += length;
    }
    return false;
}

bool IsFrameMarker(uint8_t marker) {
    // C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning) share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

uint16_t ExifOrientation(pmstd::istream& in) {
    const std::optional<ExifBlock> block = FindExifBlock(in);
    if (!block) return 1;
    pmstd::ifstream exif(std::make_unique<windowsource>(*in.bytes(), block->offset, block->size));
    const pmstd::TiffHeader header = pmstd::ReadTiffHeader(exif);
    if (!header.valid) return 1;
    // The segment is read as a file of its own, with a budget of its size.
    LoadBudget budget(exif.size());
    TiffPage first(header.bigEndian);
    first.ReadPage(exif, budget, header.firstOffset, 0);
    return uint16_t(first.orientation);
}

}  // namespace

bool StartsJpeg(pmstd::source& bytes, uint64_t at) {
    uint8_t start[3] = {};
    return bytes.readAt(at, start, 3) == 3 && start[0] == 0xFF && start[1] == kSoi && start[2] == 0xFF;
}

bool IsJpegFile(pmstd::istream& in) { return in.bytes() && StartsJpeg(*in.bytes(), 0); }

std::optional<ExifBlock> FindExifBlock(pmstd::istream& in) {
    if (!IsJpegFile(in)) return std::nullopt;
    pmstd::source& bytes = *in.bytes();
    static const uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    std::optional<ExifBlock> found;
    WalkSegments(bytes, 0, [&](const Segment& s) {
        if (s.marker != kApp1 || s.length < sizeof kExif) return false;
        uint8_t name[sizeof kExif] = {};
        if (bytes.readAt(s.payload, name, sizeof name) != sizeof name || std::memcmp(name, kExif, sizeof kExif) != 0)
            return false;  // XMP and other APP1 segments
        const uint64_t start = s.payload + sizeof kExif;
        const uint64_t end = std::min<uint64_t>(s.payload + s.length, bytes.size());
        found = ExifBlock{start, end > start ? end - start : 0};
        return true;
    });
    return found;
}

std::optional<JpegFrame> FindJpegFrame(pmstd::source& bytes, uint64_t start) {
    if (!StartsJpeg(bytes, start)) return std::nullopt;
    std::optional<JpegFrame> found;
    WalkSegments(bytes, start, [&](const Segment& s) {
        if (!IsFrameMarker(s.marker)) return false;
        uint8_t frame[6] = {};  // precision, height, width, components
        if (s.length < sizeof frame || bytes.readAt(s.payload, frame, sizeof frame) != sizeof frame) return true;
        found = JpegFrame{s.marker, frame[0], (uint32_t(frame[3]) << 8) | frame[4],
                          (uint32_t(frame[1]) << 8) | frame[2], frame[5]};
        return true;
    });
    return found;
}

bool JpegFrame::Decodable() const {
    // Baseline, extended and progressive Huffman coding, and their
    // arithmetic forms, at 8 bits; grey or colour (CMYK is no picture here).
    const bool coding = marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA;
    return coding && precision == 8 && width > 0 && height > 0 && (components == 1 || components == 3);
}

std::optional<JpegFrameSize> FindJpegFrameSize(pmstd::istream& in) {
    if (!in.bytes()) return std::nullopt;
    const std::optional<JpegFrame> frame = FindJpegFrame(*in.bytes(), 0);
    if (!frame) return std::nullopt;
    return JpegFrameSize{frame->width, frame->height};
}

windowsource::windowsource(pmstd::source& base, uint64_t offset, uint64_t size)
    : base_(base), offset_(offset > base.size() ? base.size() : offset), size_(0) {
    const uint64_t room = base.size() - offset_;
    size_ = size < room ? size : room;
}

size_t windowsource::readAt(uint64_t offset, void* buffer, size_t n) {
    if (offset >= size_) return 0;
    const uint64_t room = size_ - offset;
    return base_.readAt(offset_ + offset, buffer, n < room ? n : size_t(room));
}

bool ReadJpegFilePage(pmstd::istream& in, PageList& pages) {
    if (!IsJpegFile(in)) return false;
    auto page = std::make_unique<TiffPage>(false);
    // The page's picture is the JPEG at offset 0 of the file, as a NEF page
    // points at its preview.
    const uint8_t zero[4] = {};
    page->directory.AddTag(TiffTag(kJpegInterchangeFormat, TIFF_LONG, 1, zero, sizeof zero));
    page->orientation = int16_t(ExifOrientation(in));
    if (const auto size = FindJpegFrameSize(in)) {
        page->width = size->width;
        page->height = size->height;
    }
    pages.push_back(std::move(page));
    return true;
}

}  // namespace nef
