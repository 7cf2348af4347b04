#include "nef/jpegfile.h"

#include <algorithm>
#include <cstring>

#include "nef/tiff_internal.h"

namespace nef {

namespace {

constexpr uint8_t kSoi = 0xD8;
constexpr uint8_t kApp1 = 0xE1;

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

bool StartsJpeg(pmstd::source& bytes, uint64_t at) {
    uint8_t start[3] = {};
    return bytes.readAt(at, start, 3) == 3 && start[0] == 0xFF && start[1] == kSoi && start[2] == 0xFF;
}

}  // namespace

bool IsJpegFile(pmstd::istream& in) { return in.bytes() && StartsJpeg(*in.bytes(), 0); }

std::optional<ExifBlock> FindExifBlock(pmstd::istream& in) {
    if (!IsJpegFile(in)) return std::nullopt;
    static const uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    std::optional<ExifBlock> found;
    // From the segment after the start of image, on a stream of its own:
    // what came before on the caller's stream does not stop the walk.
    pmstd::ifstream scan(*in.bytes());
    scan.seek(2);
    WalkJpegSegments(scan, [&](pmstd::istream& segments, const JpegSegment& s) {
        if (s.marker != kApp1 || s.length < sizeof kExif) return false;
        uint8_t name[sizeof kExif] = {};
        segments.seek(s.payload);
        if (!segments.read(name, sizeof name) || std::memcmp(name, kExif, sizeof kExif) != 0)
            return false;  // XMP and other APP1 segments
        const uint64_t start = s.payload + sizeof kExif;
        const uint64_t end = std::min<uint64_t>(s.payload + s.length, segments.size());
        found = ExifBlock{start, end > start ? end - start : 0};
        return true;
    });
    return found;
}

std::optional<JpegFrameSize> FindJpegFrameSize(pmstd::istream& in) {
    if (!IsJpegFile(in)) return std::nullopt;
    pmstd::ifstream scan(*in.bytes());
    scan.seek(2);
    return ReadJpegFrameSize(scan);
}

std::optional<JpegFrame> FindJpegFrame(pmstd::source& bytes, uint64_t start) {
    if (!StartsJpeg(bytes, start)) return std::nullopt;
    std::optional<JpegFrame> found;
    pmstd::ifstream scan(bytes);
    scan.seek(start + 2);
    WalkJpegSegments(scan, [&](pmstd::istream& segments, const JpegSegment& s) {
        if (!IsJpegFrameMarker(s.marker)) return false;
        uint8_t frame[6] = {};  // precision, height, width, components
        segments.seek(s.payload);
        if (s.length < sizeof frame || !segments.read(frame, sizeof frame)) return true;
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
