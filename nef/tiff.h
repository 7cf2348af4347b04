// The TIFF directory model: entries, directories and image pages, with every
// value converted to the machine's byte order when it is read.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/image.h"
#include "nef/budget.h"
#include "nef/stream.h"

namespace nef {

enum TiffType : uint16_t {
    TIFF_BYTE = 1,
    TIFF_ASCII = 2,
    TIFF_SHORT = 3,
    TIFF_LONG = 4,
    TIFF_RATIONAL = 5,
    TIFF_SBYTE = 6,
    TIFF_UNDEFINED = 7,
    TIFF_SSHORT = 8,
    TIFF_SLONG = 9,
    TIFF_SRATIONAL = 10,
    TIFF_FLOAT = 11,
    TIFF_DOUBLE = 12,
    TIFF_OFFSET = 13,
};

// Element size of a field type; unknown types count as 4 bytes.
inline uint32_t TypeSize(uint16_t type) {
    // BYTE .. OFFSET (1 .. 13); 0 and the rest count as 4.
    static constexpr uint8_t kSizes[14] = {4, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < 14 ? kSizes[type] : 4;
}

// A 4-byte element of a value already in machine order (little-endian).
inline uint32_t Load32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A copied value: zero-filled, terminated, followed by at least one zero
// element.
struct TagValue {
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t count = 0;
    size_t size = 0;    // allocated bytes
    uint16_t type = 0;  // field type of the entry it was copied from

    explicit operator bool() const { return bytes != nullptr; }
    const char* str() const { return reinterpret_cast<const char*>(bytes.get()); }
    uint16_t u16(size_t i) const;
    uint32_t u32(size_t i) const;
    // Element i of an offset list, which TIFF allows as SHORT or LONG.
    uint32_t Offset(size_t i) const { return type == TIFF_SHORT ? u16(i) : u32(i); }
};

struct Rational {
    uint32_t numerator = 0;
    uint32_t denominator = 1;
};

class TiffTag {
public:
    TiffTag();  // the placeholder: tag 0xFFFF, type 0xFFFF, no value
    TiffTag(uint16_t tag, uint16_t type, uint32_t count, const void* value, size_t valueBytes);
    TiffTag(const TiffTag& other);
    TiffTag& operator=(const TiffTag& other);
    TiffTag(TiffTag&&) noexcept = default;
    TiffTag& operator=(TiffTag&&) noexcept = default;

    uint16_t Tag() const { return tag; }
    uint16_t Type() const { return type; }
    uint32_t Count() const { return count; }
    uint64_t ByteSize() const { return uint64_t(count) * TypeSize(type); }
    bool IsValid() const;
    // Machine-order value bytes: the inline field or the owned copy.
    const uint8_t* Data() const { return owned ? owned : rawValue; }
    size_t DataSize() const { return owned ? ownedSize : sizeof rawValue; }
    // The value-or-offset field as it was stored (machine order), for tags
    // like MakerNote whose offset itself is wanted.
    uint32_t RawOffset() const { return rawOffset; }

private:
    friend class TiffDirectory;
    // The entry from its 12 stored bytes. A value that is to be copied is
    // charged to the budget and its place in the file returned; ownedSize
    // is then the room it takes. 0 when there is none to copy.
    uint64_t Parse(const uint8_t stored[12], const pmstd::istream& in, LoadBudget& budget, bool bigEndian,
                   int64_t baseOffset);
    // Reads the value Parse placed at `at` into room (ownedSize zeroed
    // bytes); false when the file could not give all of it.
    bool TakeValue(pmstd::istream& in, uint64_t at, uint8_t* room, bool bigEndian);

    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint8_t rawValue[8];  // four value bytes, then four zero bytes
    uint32_t rawOffset = 0;
    bool consistent = true;
    // The copied value: in heap, or in the room its directory keeps for the
    // values of all its entries.
    const uint8_t* owned = nullptr;
    size_t ownedSize = 0;
    std::unique_ptr<uint8_t[]> heap;
};

class TiffDirectory {
public:
    explicit TiffDirectory(bool bigEndian) : bigEndian(bigEndian) {}

    static constexpr size_t maxEntries = 199;

    // Copies values while the budget of the load lasts.
    void ReadDirectory(pmstd::istream& in, LoadBudget& budget, uint32_t offset, int32_t base);
    // A directory read on its own, as a load of its own.
    void ReadDirectory(pmstd::istream& in, uint32_t offset, int32_t base);
    bool IsValid() const;
    const TiffTag* FindTag(uint16_t tag) const;
    size_t Size() const { return entries.size(); }
    const std::vector<TiffTag>& Entries() const { return entries; }

    // Typed lookups from a resume position, which moves past a found entry.
    uint32_t GetLong(uint16_t tag, uint32_t def, size_t& pos) const;
    uint16_t GetShort(uint16_t tag, uint16_t def, size_t& pos) const;
    Rational GetRational(uint16_t tag, Rational def, size_t& pos) const;
    TagValue CopyValue(uint16_t tag, size_t& pos) const;

    void RemoveTag(uint16_t tag);
    void AddTag(const TiffTag& entry);
    // Adds an entry to a sorted directory in its place (AddTag, then Sort).
    void InsertTag(TiffTag entry);
    void Sort();

    bool bigEndian;
    uint32_t nextOffset = 0;
    int32_t baseOffset = 0;

private:
    const TiffTag* Find(uint16_t tag, size_t& pos) const;
    std::vector<TiffTag> entries;
    // One allocation for the copied values of every entry read: a
    // directory's few dozen values cost the heap once.
    std::unique_ptr<uint8_t[]> values;
};

// Raised when the reshaping buffer cannot be had.
class OutOfMemory : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "Out of memory"; }
};

// A page of the file: a directory and what it says of its picture. Only the
// reader works with pages (nef/tiff_internal.h); callers hold them in lists.
class TiffPage;

// A file's pages, each on the heap so that pointers to them stay put while
// the list grows.
using PageList = std::vector<std::unique_ptr<TiffPage>>;

// Tag numbers, the one list for every reader of TIFF structures here.
enum : uint16_t {
    kImageWidth = 256,
    kImageLength = 257,
    kBitsPerSample = 258,
    kCompression = 259,
    kPhotometric = 262,
    kMake = 271,
    kModel = 272,
    kStripOffsets = 273,
    kOrientation = 274,
    kSamplesPerPixel = 277,
    kRowsPerStrip = 278,
    kXResolution = 282,
    kYResolution = 283,
    kPlanarConfig = 284,
    kResolutionUnit = 296,
    kDateTime = 306,
    kSubIFDs = 330,
    kJpegInterchangeFormat = 513,
    kCopyright = 33432,
    kExposureTime = 33434,
    kFNumber = 33437,
    kExifIFD = 34665,
    kIsoSpeed = 34855,
    kDateTimeOriginal = 36867,
    kFlash = 37385,
    kFocalLength = 37386,
    kMakerNote = 37500,
    kUserComment = 37510,
    kXpComment = 40092,  // Windows' own comment tag, in UTF-16
};

// Tag numbers inside Nikon's maker note, a directory of its own numbering.
enum : uint16_t {
    kNikonIso = 2,
};

}  // namespace nef
