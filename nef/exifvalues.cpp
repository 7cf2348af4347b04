#include "nef/exifvalues.h"

#include <cstring>
#include <limits>
#include <memory>

#include "nef/jpegfile.h"
#include "nef/preview.h"
#include "nef/preview_internal.h"

namespace nef {

namespace {

// A copied value as text from byte `from`: up to its first zero, and never
// past the end of the copy.
std::string Text(const TagValue& value, size_t from = 0) {
    if (!value || value.size <= from) return {};
    const char* start = value.str() + from;
    size_t n = value.size - from;
    const void* zero = std::memchr(start, 0, n);
    return std::string(start, zero ? static_cast<size_t>(static_cast<const char*>(zero) - start) : n);
}

struct ExifInfo {
    explicit ExifInfo(bool bigEndian) : directory(bigEndian) {}

    void Read(pmstd::istream& in, LoadBudget& budget, uint32_t offset) {
        directory.ReadDirectory(in, budget, offset, 0);
        size_t pos = 0;
        exposureTime = directory.GetRational(kExposureTime, Rational{}, pos);
        fNumber = directory.GetRational(kFNumber, Rational{}, pos);
        iso = directory.GetShort(kIsoSpeed, 0, pos);
        dateTimeOriginal = directory.CopyValue(kDateTimeOriginal, pos);
        if (directory.FindTag(kFlash)) flash = directory.GetShort(kFlash, 0, pos);
        focalLength = directory.GetRational(kFocalLength, Rational{}, pos);
        // The note's own offset is wanted, not its bytes.
        if (const TiffTag* note = directory.FindTag(kMakerNote)) makerNoteOffset = note->RawOffset();
        userComment = directory.CopyValue(kUserComment, pos);
    }

    // Drops an "ASCII" character code; any other code stays and, being a
    // zero-padded name, reads as that name (or as nothing when all zero).
    std::string Comment() const {
        static const char kAscii[6] = {'A', 'S', 'C', 'I', 'I', '\0'};
        if (userComment && userComment.size >= sizeof kAscii &&
            std::memcmp(userComment.bytes.get(), kAscii, sizeof kAscii) == 0)
            return Text(userComment, 8);
        return Text(userComment);
    }

    TiffDirectory directory;
    Rational exposureTime;
    Rational fNumber;
    uint16_t iso = 0;
    TagValue dateTimeOriginal;
    std::optional<uint16_t> flash;
    Rational focalLength;
    TagValue userComment;
    uint32_t makerNoteOffset = 0;
};

struct MakerNoteInfo {
    explicit MakerNoteInfo(bool bigEndian) : directory(bigEndian) {}

    void Read(pmstd::istream& in, LoadBudget& budget, uint32_t offset, int32_t base) {
        directory.ReadDirectory(in, budget, offset, base);
        size_t pos = 0;
        TagValue setting = directory.CopyValue(kNikonIso, pos);
        // Nikon stores the ISO setting as two SHORTs, the ISO second.
        iso = setting && setting.count >= 2 ? setting.u16(1) : 0;
    }

    TiffDirectory directory;
    uint16_t iso = 0;
    bool named = false;  // starts with "Nikon"
};

// Nikon's newer notes start with the maker's name and embed a TIFF header
// ten bytes in, from which all their offsets count; older ones are a bare
// directory in the file's byte order.
std::unique_ptr<MakerNoteInfo> ReadMakerNote(pmstd::istream& in, LoadBudget& budget, uint32_t offset,
                                             bool fileBigEndian) {
    in.seek(offset);
    uint8_t first = 0;
    in.read(&first, 1);
    if (first < 32 || first >= 128) {
        auto note = std::make_unique<MakerNoteInfo>(fileBigEndian);
        note->Read(in, budget, offset, 0);
        return note;
    }
    uint64_t base = uint64_t(offset) + 10;
    if (base > uint64_t(std::numeric_limits<int32_t>::max())) return nullptr;
    uint8_t name[6] = {};
    in.seek(offset);
    in.read(name, sizeof name);
    in.seek(base);
    uint8_t bytes[8] = {};
    in.read(bytes, sizeof bytes);
    pmstd::TiffHeader header = pmstd::ParseTiffHeader(bytes);
    if (!header.valid) return nullptr;
    auto note = std::make_unique<MakerNoteInfo>(header.bigEndian);
    note->Read(in, budget, header.firstOffset, int32_t(base));
    note->named = std::memcmp(name, "Nikon", 5) == 0;
    return note;
}

std::optional<Rational> Present(Rational value) {
    if (value.numerator == 0) return std::nullopt;
    return value;
}

std::optional<PictureSize> SizeOf(const TiffPage& page) {
    if (page.width > 65535 || page.height > 65535) return std::nullopt;
    PictureSize size{page.width, page.height, std::nullopt};
    if (page.bitsPerSample) size.bitsPerSample = page.bitsPerSample.u16(0);
    return size;
}

// The walk of a TIFF structure, a NEF's own or a JPEG's EXIF segment: one
// load, every directory read on the one budget.
void ReadTiffValues(pmstd::istream& in, const pmstd::TiffHeader& header, ExifValues& values) {
    LoadBudget budget(in.size());
    PageList pages;
    ReadPageList(in, budget, header, pages);
    if (pages.empty()) return;
    // Pages are owned through pointers, so this stays the first directory
    // after the sort below.
    const TiffPage& first = *pages.front();

    std::unique_ptr<ExifInfo> exif;
    std::unique_ptr<MakerNoteInfo> note;
    if (first.exifIFD != 0) {
        exif = std::make_unique<ExifInfo>(header.bigEndian);
        exif->Read(in, budget, first.exifIFD);
        if (exif->makerNoteOffset != 0) note = ReadMakerNote(in, budget, exif->makerNoteOffset, header.bigEndian);
    }

    SortPagesBySize(pages);

    ExifValues out;
    size_t pos = 0;
    out.make = Text(first.directory.CopyValue(kMake, pos));
    out.model = Text(first.model);
    out.copyright = Text(first.copyright);
    // The page reads a missing Orientation as 1; the store must not.
    if (first.directory.FindTag(kOrientation)) out.orientation = uint16_t(first.orientation);
    out.size = SizeOf(*pages.back());
    out.dateTime = Text(first.dateTime);
    if (first.directory.FindTag(kXResolution)) out.xResolution = first.xResolution;
    if (first.directory.FindTag(kYResolution)) out.yResolution = first.yResolution;
    out.resolutionUnit = first.directory.GetShort(kResolutionUnit, 2, pos);
    if (exif) {
        out.hasExif = true;
        if (exif->dateTimeOriginal) out.dateTime = Text(exif->dateTimeOriginal);
        out.exposureTime = Present(exif->exposureTime);
        out.fNumber = Present(exif->fNumber);
        out.focalLength = Present(exif->focalLength);
        out.flash = exif->flash;
        out.exifIso = exif->iso;
        out.comment = exif->Comment();
    }
    if (note) {
        out.makerNoteIso = note->iso;
        out.nikonMakerNote = note->named;
    }
    values = std::move(out);
}

// A JPEG named .nef: the values of its EXIF segment, and the size of its
// picture from the frame header (the segment's own sizes are a thumbnail's).
bool ReadJpegFileValues(pmstd::istream& in, ExifValues& values) {
    if (!IsJpegFile(in)) return false;
    ExifValues out;
    if (const auto block = FindExifBlock(in)) {
        pmstd::ifstream exif(std::make_unique<windowsource>(*in.bytes(), block->offset, block->size));
        const pmstd::TiffHeader header = pmstd::ReadTiffHeader(exif);
        if (header.valid) ReadTiffValues(exif, header, out);
    }
    out.size.reset();
    if (const auto frame = FindJpegFrameSize(in)) out.size = PictureSize{frame->width, frame->height, std::nullopt};
    values = std::move(out);
    return true;
}

}  // namespace

bool ReadExifValues(pmstd::istream& in, ExifValues& values) {
    in.seek(0);
    pmstd::TiffHeader header = pmstd::ReadTiffHeader(in);
    if (!header.valid) return ReadJpegFileValues(in, values);
    ReadTiffValues(in, header, values);
    return true;
}

}  // namespace nef
