#include "nef/tiff.h"
#include "nef/tiff_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace nef {

namespace {

uint16_t Load16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
void Reverse(uint8_t* p, size_t n) { std::reverse(p, p + n); }

}  // namespace

void SwapValues(uint8_t* buffer, uint32_t count, uint16_t type) {
    uint64_t units = count;
    switch (type) {
    case TIFF_SHORT: case TIFF_SSHORT:
        for (uint64_t i = 0; i < units; ++i) std::swap(buffer[i * 2], buffer[i * 2 + 1]);
        return;
    case TIFF_RATIONAL: case TIFF_SRATIONAL: units *= 2; [[fallthrough]];
    case TIFF_LONG: case TIFF_SLONG: case TIFF_FLOAT: case TIFF_OFFSET:
        for (uint64_t i = 0; i < units; ++i) {
            uint32_t v;
            std::memcpy(&v, buffer + i * 4, 4);
            v = __builtin_bswap32(v);
            std::memcpy(buffer + i * 4, &v, 4);
        }
        return;
    case TIFF_DOUBLE:
        for (uint64_t i = 0; i < units; ++i) Reverse(buffer + i * 8, 8);
        return;
    default: return;
    }
}

size_t CopySize(uint64_t byteSize, uint16_t type) {
    uint64_t n = byteSize;
    if (type == TIFF_ASCII || type == TIFF_UNDEFINED) n += 1;
    n = (n + 1) & ~uint64_t{1};
    return size_t(n + 4);
}

uint16_t TagValue::u16(size_t i) const {
    return bytes && (i + 1) * 2 <= size ? Load16(bytes.get() + i * 2) : 0;
}

uint32_t TagValue::u32(size_t i) const {
    return bytes && (i + 1) * 4 <= size ? Load32(bytes.get() + i * 4) : 0;
}

TiffTag::TiffTag() : tag(0xFFFF), type(0xFFFF), count(0), rawValue{} {}

TiffTag::TiffTag(uint16_t tag, uint16_t type, uint32_t count, const void* value, size_t valueBytes)
    : tag(tag), type(type), count(count), rawValue{} {
    uint64_t bytes = ByteSize();
    if (bytes <= 4) {
        std::memcpy(rawValue, value, std::min<size_t>(valueBytes, size_t(bytes)));
    } else {
        ownedSize = CopySize(bytes, type);
        heap.reset(new uint8_t[ownedSize]());
        std::memcpy(heap.get(), value, std::min<size_t>(valueBytes, size_t(bytes)));
        owned = heap.get();
    }
}

TiffTag::TiffTag(const TiffTag& o)
    : tag(o.tag), type(o.type), count(o.count), rawOffset(o.rawOffset), consistent(o.consistent), ownedSize(o.ownedSize) {
    std::memcpy(rawValue, o.rawValue, sizeof rawValue);
    if (o.owned) {
        heap.reset(new uint8_t[ownedSize]);
        std::memcpy(heap.get(), o.owned, ownedSize);
        owned = heap.get();
    }
}

TiffTag& TiffTag::operator=(const TiffTag& o) {
    if (this != &o) {
        TiffTag copy(o);
        *this = std::move(copy);
    }
    return *this;
}


bool TiffTag::IsValid() const {
    // A value that was not copied (outside the file, over budget, or a byte
    // size beyond 32 bits) is not placed as the size rule says.
    uint64_t bytes = ByteSize();
    return consistent && type <= TIFF_OFFSET && bytes <= 0xFFFFFFFFu && ((bytes <= 4) == !owned);
}

uint64_t TiffTag::Parse(const uint8_t raw[12], const pmstd::istream& in, LoadBudget& budget, bool bigEndian,
                        int64_t baseOffset) {
    if (bigEndian) {
        tag = uint16_t(raw[0] << 8 | raw[1]);
        type = uint16_t(raw[2] << 8 | raw[3]);
        count = uint32_t(raw[4]) << 24 | uint32_t(raw[5]) << 16 | uint32_t(raw[6]) << 8 | raw[7];
        rawOffset = uint32_t(raw[8]) << 24 | uint32_t(raw[9]) << 16 | uint32_t(raw[10]) << 8 | raw[11];
    } else {
        tag = Load16(raw);
        type = Load16(raw + 2);
        count = Load32(raw + 4);
        rawOffset = Load32(raw + 8);
    }
    std::memset(rawValue, 0, sizeof rawValue);
    owned = nullptr;
    heap.reset();
    ownedSize = 0;
    consistent = tag >= 1 && type >= TIFF_BYTE;

    uint64_t bytes = ByteSize();
    if (bytes <= 4) {
        // A count of 0 keeps all four bytes.
        std::memcpy(rawValue, raw + 8, bytes == 0 ? 4 : size_t(bytes));
        if (bigEndian) SwapValues(rawValue, count, type);
        return 0;
    }

    int64_t at = baseOffset + int64_t(rawOffset);
    // Copy only a value that lies wholly inside the file and fits the
    // load's budget; anything else would let a few bytes of file make the
    // reader allocate or read gigabytes. Such an entry keeps an empty value.
    if (bytes > 0xFFFFFFFFu || at < 0 || uint64_t(at) > in.size() || bytes > in.size() - uint64_t(at) ||
        !budget.TakeValueBytes(bytes)) {
        consistent = false;
        return 0;
    }
    ownedSize = CopySize(bytes, type);
    return uint64_t(at);
}

bool TiffTag::TakeValue(pmstd::istream& in, uint64_t at, uint8_t* room, bool bigEndian) {
    in.seek(at);
    const bool whole = in.read(room, size_t(ByteSize()));
    if (bigEndian) SwapValues(room, count, type);
    owned = room;
    return whole;
}

namespace {

uint32_t Load32In(const uint8_t* p, bool bigEndian) {
    return bigEndian ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]) : Load32(p);
}

}  // namespace

void TiffDirectory::ReadDirectory(pmstd::istream& in, uint32_t offset, int32_t base) {
    LoadBudget budget(in.size());
    ReadDirectory(in, budget, offset, base);
}

// The entries come in one read and their values in one allocation, with
// the outcome of reading entry by entry, each value right after its entry:
// the same entries, values, budget and next offset, also when the file
// ends or fails part of the way.
void TiffDirectory::ReadDirectory(pmstd::istream& in, LoadBudget& budget, uint32_t offset, int32_t base) {
    baseOffset = base;
    nextOffset = 0;
    entries.clear();
    values.reset();
    int64_t at = int64_t(offset) + base;
    in.seek(at < 0 ? in.size() + 1 : uint64_t(at));
    uint8_t c[2] = {};
    if (!in.read(c, 2)) c[0] = c[1] = 0;
    uint16_t n = bigEndian ? uint16_t((c[0] << 8) | c[1]) : uint16_t(c[0] | (c[1] << 8));
    if (n > maxEntries) return;
    entries.resize(n);
    const uint64_t first = in.tell();

    // A stream already failed reads no entry, only the next offset after
    // the count.
    if (!in.good()) {
        uint8_t next[4] = {};
        in.read(next, 4);
        nextOffset = Load32In(next, bigEndian);
        return;
    }

    // Entries and next offset: a short read leaves the rest zero. An entry
    // is taken when the read reached it (with the zeros of a short read);
    // those after a short one are not.
    uint8_t stored[maxEntries * 12 + 4];
    const size_t want = size_t(n) * 12 + 4;
    const size_t got = in.ReadAvailable(stored, want);
    std::memset(stored + got, 0, want - got);
    const uint64_t after = in.tell();
    uint64_t places[maxEntries];
    size_t room = 0, read = 0;
    bool unsorted = false;
    uint16_t previous = 0;
    for (; read < n && got >= read * 12; ++read) {
        TiffTag& e = entries[read];
        places[read] = e.Parse(stored + read * 12, in, budget, bigEndian, base);
        room += e.ownedSize;
        if (e.tag < previous) unsorted = true;
        previous = e.tag;
    }
    if (got >= size_t(n) * 12) nextOffset = Load32In(stored + size_t(n) * 12, bigEndian);

    if (room > 0) {
        values.reset(new uint8_t[room]());
        uint8_t* free = values.get();
        for (size_t i = 0; i < read; ++i) {
            TiffTag& e = entries[i];
            if (e.ownedSize == 0) continue;
            const bool whole = e.TakeValue(in, places[i], free, bigEndian);
            free += e.ownedSize;
            if (whole) continue;
            // The file could not give the value: the entries after it are
            // not read, and the next offset comes from the bytes after it.
            for (size_t k = i + 1; k < entries.size(); ++k) entries[k] = TiffTag();
            const uint64_t behind = first + (i + 1) * 12;
            in.seek(behind);
            uint8_t next[4] = {};
            in.read(next, 4);
            nextOffset = Load32In(next, bigEndian);
            if (unsorted) Sort();
            return;
        }
        in.seek(after);
    }
    if (unsorted) Sort();
}

void TiffDirectory::Sort() {
    std::stable_sort(entries.begin(), entries.end(), [](const TiffTag& a, const TiffTag& b) { return a.tag < b.tag; });
}

bool TiffDirectory::IsValid() const {
    for (const TiffTag& e : entries) {
        if (!e.IsValid() || FindTag(e.tag) != &e) return false;
    }
    return true;
}

const TiffTag* TiffDirectory::Find(uint16_t tag, size_t& pos) const {
    for (size_t i = pos; i < entries.size(); ++i) {
        if (entries[i].tag >= tag) {
            if (entries[i].tag != tag) return nullptr;
            pos = i + 1;
            return &entries[i];
        }
    }
    return nullptr;
}

const TiffTag* TiffDirectory::FindTag(uint16_t tag) const {
    size_t pos = 0;
    return Find(tag, pos);
}

uint32_t TiffDirectory::GetLong(uint16_t tag, uint32_t def, size_t& pos) const {
    const TiffTag* e = Find(tag, pos);
    return e ? Load32(e->Data()) : def;
}

uint16_t TiffDirectory::GetShort(uint16_t tag, uint16_t def, size_t& pos) const {
    const TiffTag* e = Find(tag, pos);
    return e ? Load16(e->Data()) : def;
}

Rational TiffDirectory::GetRational(uint16_t tag, Rational def, size_t& pos) const {
    const TiffTag* e = Find(tag, pos);
    if (!e) return def;
    // An inline value has four zero bytes behind it, an owned one at least four.
    return Rational{Load32(e->Data()), Load32(e->Data() + 4)};
}

TagValue TiffDirectory::CopyValue(uint16_t tag, size_t& pos) const {
    TagValue v;
    const TiffTag* e = Find(tag, pos);
    if (!e) return v;
    uint64_t bytes = e->owned ? e->ByteSize() : std::min<uint64_t>(e->ByteSize(), 4);
    v.size = CopySize(bytes, e->type);
    v.type = e->type;
    v.bytes.reset(new uint8_t[v.size]());
    std::memcpy(v.bytes.get(), e->Data(), size_t(std::min<uint64_t>(bytes, e->DataSize())));
    // An uncopied value keeps no elements, so nobody walks a count it lacks.
    v.count = (e->owned || e->ByteSize() <= 4) ? e->count : 0;
    return v;
}

void TiffDirectory::RemoveTag(uint16_t tag) {
    auto it = std::find_if(entries.begin(), entries.end(), [tag](const TiffTag& e) { return e.tag == tag; });
    if (it != entries.end()) entries.erase(it);
}

void TiffDirectory::InsertTag(TiffTag entry) {
    // After every entry of the same or a lower number: where a stable sort
    // of the appended entry would put it.
    auto at = std::upper_bound(entries.begin(), entries.end(), entry.tag,
                               [](uint16_t tag, const TiffTag& e) { return tag < e.tag; });
    entries.insert(at, std::move(entry));
}

void TiffDirectory::AddTag(const TiffTag& entry) {
    // The tag should not be in the directory yet; a caller that adds it twice
    // gets a duplicate that IsValid() reports, never a crash.
    entries.push_back(entry);
}

void TiffPage::Reset() {
    bits = imaging::DecodedImage();
    bitsPerSample = TagValue();
    model = TagValue();
    stripOffsets = TagValue();
    dateTime = TagValue();
    subIFDs = TagValue();
    copyright = TagValue();
    planarConfig = 1;
}

void TiffPage::SetResolution(double dpi) {
    Rational r{uint32_t(std::floor(dpi * 10 + 0.5)), 10};
    xResolution = yResolution = r;
    directory.RemoveTag(kXResolution);
    directory.RemoveTag(kYResolution);
    uint32_t value[2] = {r.numerator, r.denominator};
    directory.InsertTag(TiffTag(kXResolution, TIFF_RATIONAL, 1, value, sizeof value));
    directory.InsertTag(TiffTag(kYResolution, TIFF_RATIONAL, 1, value, sizeof value));
}

void TiffPage::ReadPage(pmstd::istream& in, LoadBudget& budget, uint32_t offset, int32_t base) {
    directory.ReadDirectory(in, budget, offset, base);
    Reset();

    size_t pos = 0;
    const TiffDirectory& d = directory;
    width = d.GetLong(kImageWidth, 0, pos);
    height = d.GetLong(kImageLength, 0, pos);
    bitsPerSample = d.CopyValue(kBitsPerSample, pos);
    compression = d.GetShort(kCompression, 1, pos);
    photometric = d.GetLong(kPhotometric, 1, pos);
    model = d.CopyValue(kModel, pos);
    stripOffsets = d.CopyValue(kStripOffsets, pos);
    orientation = int16_t(d.GetShort(kOrientation, 1, pos));
    samplesPerPixel = d.GetShort(kSamplesPerPixel, 1, pos);
    rowsPerStrip = d.GetLong(kRowsPerStrip, 0xFFFFFFFFu, pos);
    xResolution = d.GetRational(kXResolution, Rational{0, 1}, pos);
    yResolution = d.GetRational(kYResolution, Rational{0, 1}, pos);
    planarConfig = d.GetShort(kPlanarConfig, 1, pos);
    dateTime = d.CopyValue(kDateTime, pos);
    subIFDs = d.CopyValue(kSubIFDs, pos);
    copyright = d.CopyValue(kCopyright, pos);
    exifIFD = d.GetLong(kExifIFD, 0, pos);

    if (width == 0 || height == 0 || width > 65535 || height > 65535) {
        if (const TiffTag* jpeg = d.FindTag(kJpegInterchangeFormat)) {
            // Measured through a probe: a scan that runs into the end of the
            // file must not leave the directories read after this one empty.
            pmstd::probestream probe(in);
            probe.seek(Load32(jpeg->Data()));
            probe.ReadJpegSize(width, height);
            SetResolution(72.0);
        }
    }

    if (copyright) {
        char* s = reinterpret_cast<char*>(copyright.bytes.get());
        for (size_t i = std::strlen(s); i > 0 && s[i - 1] == ' '; --i) s[i - 1] = '\0';
    }

    stripCount = rowsPerStrip == 0 ? 0 : uint32_t(height / rowsPerStrip + (height % rowsPerStrip != 0));
    if (planarConfig == 2) stripCount *= samplesPerPixel;

    if (bitsPerSample) {
        bytesPerSample = uint16_t((uint32_t(bitsPerSample.u16(0)) + 7) / 8);
        bytesPerPixel = uint16_t(samplesPerPixel * bytesPerSample);
    }
    imageBytes = height * (uint32_t(bytesPerPixel) * width);
}

}  // namespace nef
