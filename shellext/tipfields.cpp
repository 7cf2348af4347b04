#include "shellext/tipfields.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "nef/jpegfile.h"
#include "nef/preview.h"

namespace shellext {

namespace {

using nef::Rational;
using nef::TagValue;
using nef::TiffDirectory;

// A copied value as text from byte `from`: up to its first zero, and never
// past the end of the copy.
std::string Text(const TagValue& value, size_t from = 0) {
    if (!value || value.size <= from) return {};
    const char* start = value.str() + from;
    size_t n = value.size - from;
    const void* zero = std::memchr(start, 0, n);
    return std::string(start, zero ? static_cast<size_t>(static_cast<const char*>(zero) - start) : n);
}

// A signed 32-bit reading of a stored unsigned half, without relying on how
// the compiler narrows.
int64_t Signed32(uint32_t v) { return v <= 0x7FFFFFFFu ? int64_t(v) : int64_t(v) - (int64_t(1) << 32); }

struct ExifInfo {
    explicit ExifInfo(bool bigEndian) : directory(bigEndian) {}

    void Read(pmstd::istream& in, nef::LoadBudget& budget, uint32_t offset) {
        directory.ReadDirectory(in, budget, offset, 0);
        size_t pos = 0;
        exposureTime = directory.GetRational(nef::kExposureTime, Rational{}, pos);
        fNumber = directory.GetRational(nef::kFNumber, Rational{}, pos);
        iso = directory.GetShort(nef::kIsoSpeed, 0, pos);
        dateTimeOriginal = directory.CopyValue(nef::kDateTimeOriginal, pos);
        if (directory.FindTag(nef::kFlash)) flash = directory.GetShort(nef::kFlash, 0, pos);
        focalLength = directory.GetRational(nef::kFocalLength, Rational{}, pos);
        // The note's own offset is wanted, not its bytes.
        if (const nef::TiffTag* note = directory.FindTag(nef::kMakerNote)) makerNoteOffset = note->RawOffset();
        userComment = directory.CopyValue(nef::kUserComment, pos);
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

    void Read(pmstd::istream& in, nef::LoadBudget& budget, uint32_t offset, int32_t base) {
        directory.ReadDirectory(in, budget, offset, base);
        size_t pos = 0;
        TagValue setting = directory.CopyValue(nef::kNikonIso, pos);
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
std::unique_ptr<MakerNoteInfo> ReadMakerNote(pmstd::istream& in, nef::LoadBudget& budget, uint32_t offset,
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

std::optional<PictureSize> SizeOf(const nef::TiffPage& page) {
    if (page.width > 65535 || page.height > 65535) return std::nullopt;
    PictureSize size{page.width, page.height, std::nullopt};
    if (page.bitsPerSample) size.bitsPerSample = page.bitsPerSample.u16(0);
    return size;
}

std::string SizeText(const PictureSize& size) {
    std::string text = std::to_string(size.width) + " X " + std::to_string(size.height);
    if (size.bitsPerSample) text += " " + std::to_string(*size.bitsPerSample) + " bps";
    return text;
}

std::string ExposureText(const ExifValues& values) {
    std::string text;
    if (values.exposureTime) text += FormatExposure(*values.exposureTime) + "s";
    if (values.fNumber) text += " f" + FormatDecimal(*values.fNumber);
    // The tip shows the maker note's ISO only.
    if (values.makerNoteIso != 0) text += " ISO " + std::to_string(values.makerNoteIso);
    return text;
}

}  // namespace

bool ExtractTipFields(const char* path, TipFields& fields) {
    pmstd::ifstream in(path);
    if (!in.good()) return false;
    return ExtractTipFields(in, fields);
}

bool ExtractTipFields(pmstd::istream& in, TipFields& fields) {
    ExifValues values;
    if (!ReadExifValues(in, values)) return false;
    fields = FormatTipFields(values);
    return true;
}

namespace {

// The walk of a TIFF structure, a NEF's own or a JPEG's EXIF segment: one
// load, every directory read on the one budget.
void ReadTiffValues(pmstd::istream& in, const pmstd::TiffHeader& header, ExifValues& values) {
    nef::LoadBudget budget(in.size());
    nef::PageList pages;
    nef::ReadPageList(in, budget, header, pages);
    if (pages.empty()) return;
    // Pages are owned through pointers, so this stays the first directory
    // after the sort below.
    const nef::TiffPage& first = *pages.front();

    std::unique_ptr<ExifInfo> exif;
    std::unique_ptr<MakerNoteInfo> note;
    if (first.exifIFD != 0) {
        exif = std::make_unique<ExifInfo>(header.bigEndian);
        exif->Read(in, budget, first.exifIFD);
        if (exif->makerNoteOffset != 0) note = ReadMakerNote(in, budget, exif->makerNoteOffset, header.bigEndian);
    }

    nef::SortPagesBySize(pages);

    ExifValues out;
    size_t pos = 0;
    out.make = Text(first.directory.CopyValue(nef::kMake, pos));
    out.model = Text(first.model);
    out.copyright = Text(first.copyright);
    // The page reads a missing Orientation as 1; the store must not.
    if (first.directory.FindTag(nef::kOrientation)) out.orientation = uint16_t(first.orientation);
    out.size = SizeOf(*pages.back());
    out.dateTime = Text(first.dateTime);
    if (first.directory.FindTag(nef::kXResolution)) out.xResolution = first.xResolution;
    if (first.directory.FindTag(nef::kYResolution)) out.yResolution = first.yResolution;
    out.resolutionUnit = first.directory.GetShort(nef::kResolutionUnit, 2, pos);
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
    if (!nef::IsJpegFile(in)) return false;
    ExifValues out;
    if (const auto block = nef::FindExifBlock(in)) {
        pmstd::ifstream exif(std::make_unique<nef::windowsource>(*in.bytes(), block->offset, block->size));
        const pmstd::TiffHeader header = pmstd::ReadTiffHeader(exif);
        if (header.valid) ReadTiffValues(exif, header, out);
    }
    out.size.reset();
    if (const auto frame = nef::FindJpegFrameSize(in)) out.size = PictureSize{frame->width, frame->height, std::nullopt};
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

TipFields FormatTipFields(const ExifValues& values) {
    TipFields out;
    if (values.size) out.size = SizeText(*values.size);
    out.dateTime = values.dateTime;
    if (values.hasExif) {
        out.exposure = ExposureText(values);
        if (values.focalLength) out.focalLength = FormatDecimal(*values.focalLength) + "mm";
        out.flash = (values.flash.value_or(0) & 1) != 0 ? "Flash" : "No Flash";
        out.comment = values.comment;
    }
    out.copyright = values.copyright;
    out.model = values.model;
    return out;
}

std::string FormatExposure(Rational value) {
    // Widened to 64 bits: the magnitude of INT32_MIN and n + 1 both fit,
    // where 32-bit arithmetic would overflow.
    int64_t n = Signed32(value.numerator);
    int64_t d = Signed32(value.denominator);
    if (n == 0 || d == 0) return "0";
    bool negative = (n < 0) != (d < 0);
    if (n < 0) n = -n;
    if (d < 0) d = -d;

    bool whole = false;
    if (n < d) {
        int64_t q = d / n;
        if (d % n == 0 || q > d / (n + 1)) {
            n = 1;
            d = q;
        }
    } else if (n % d == 0) {
        n /= d;
        d = 1;
        whole = true;
    }

    std::string text = negative ? "-" : "";
    if (whole) return text + std::to_string(n);
    if (d == 10) {
        text += std::to_string(n / 10);
        if (n % 10 != 0) text += "." + std::to_string(n % 10);
        return text;
    }
    return text + std::to_string(n) + "/" + std::to_string(d);
}

namespace {

// n / d as %g prints it, when the quotient is a decimal of at most six
// significant digits that %g shows without an exponent: the common f-numbers
// and focal lengths, without the cost of printf. False for anything else.
bool ExactDecimal(int64_t n, int64_t d, std::string& out) {
    if (n == 0 || d == 0) return false;
    const bool negative = (n < 0) != (d < 0);
    const int64_t a = n < 0 ? -n : n, b = d < 0 ? -d : d;
    int64_t scale = 1;
    int k = 0;
    while (k <= 5 && (a * scale) % b != 0) {
        scale *= 10;
        ++k;
    }
    if (k > 5) return false;
    const int64_t q = a * scale / b;
    int digits = 0;
    for (int64_t v = q; v > 0; v /= 10) ++digits;
    // %g's exponent of the value, and its six significant digits.
    const int exponent = digits - 1 - k;
    if (exponent < -4 || exponent >= 6 || (k > 0 && digits > 6)) return false;
    out = negative ? "-" : "";
    out += std::to_string(q / scale);
    if (k > 0) {
        std::string fraction = std::to_string(q % scale);
        out += "." + std::string(size_t(k) - fraction.size(), '0') + fraction;
    }
    return true;
}

}  // namespace

std::string FormatDecimal(Rational value) {
    std::string exact;
    if (ExactDecimal(Signed32(value.numerator), Signed32(value.denominator), exact)) return exact;
    double n = double(Signed32(value.numerator));
    double d = double(Signed32(value.denominator));
    double q;
    if (d != 0)
        q = n / d;
    else if (n != 0)
        q = n > 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    else
        q = std::numeric_limits<double>::quiet_NaN();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", q);
    return buffer;
}

}  // namespace shellext
