// Files named .nef that are plain JPEG files (saved or renamed by editing
// software): the whole file is one JPEG page, and its EXIF segment (APP1)
// holds a TIFF structure that the same directory reader reads, as a stream
// of its own over those bytes.
#pragma once
#include <cstdint>
#include <optional>

#include "nef/jpegmarkers.h"
#include "nef/source.h"
#include "nef/stream.h"
#include "nef/tiff.h"

namespace nef {

// The file starts with a JPEG start-of-image marker (and a marker after it).
bool IsJpegFile(pmstd::istream& in);

// Where the TIFF structure of a JPEG file's first EXIF segment lies: from
// the TIFF header to the segment's end, cut at the end of the file.
struct ExifBlock {
    uint64_t offset = 0;
    uint64_t size = 0;
};

// Walks the marker segments before the picture's data (at most
// ReaderLimits::maxJpegMarkers of them).
std::optional<ExifBlock> FindExifBlock(pmstd::istream& in);

// The picture's size from its frame header (any start-of-frame marker).
std::optional<JpegFrameSize> FindJpegFrameSize(pmstd::istream& in);

// The frame header of the JPEG stream that starts at start: the one marker
// walk, also for the streams a NEF's pages point at.
struct JpegFrame {
    uint8_t marker = 0;  // the start-of-frame marker's code (0xC0 baseline, ...)
    uint8_t precision = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t components = 0;

    // A frame the JPEG decoder gives a picture of here.
    bool Decodable() const;
};
std::optional<JpegFrame> FindJpegFrame(pmstd::source& bytes, uint64_t start);

// A part of another source, seen as a source starting at offset 0.
class windowsource : public pmstd::source {
public:
    windowsource(pmstd::source& base, uint64_t offset, uint64_t size);
    uint64_t size() const override { return size_; }
    size_t readAt(uint64_t offset, void* buffer, size_t n) override;

private:
    pmstd::source& base_;
    uint64_t offset_;
    uint64_t size_;
};

// For a JPEG file: its one page, the JPEG at offset 0, with the EXIF
// segment's orientation (1 without one). False, with pages untouched, for
// any other file.
bool ReadJpegFilePage(pmstd::istream& in, PageList& pages);

}  // namespace nef
