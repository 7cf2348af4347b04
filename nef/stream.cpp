#include "nef/stream.h"

#include <cstring>
#include <utility>

#include "nef/limits.h"

namespace pmstd {

namespace {

// 64-bit positions so that offsets at or beyond 2 GiB are reachable.
int Seek64(FILE* f, int64_t offset, int whence) {
#ifdef _WIN32
    return _fseeki64(f, offset, whence);
#else
    return fseeko(f, static_cast<off_t>(offset), whence);
#endif
}

int64_t Tell64(FILE* f) {
#ifdef _WIN32
    return _ftelli64(f);
#else
    return static_cast<int64_t>(ftello(f));
#endif
}

}  // namespace

stream::~stream() {
    if (file_) fclose(file_);
}

void stream::Attach(FILE* f) {
    file_ = f;
    good_ = f != nullptr;
    if (!f) return;
    if (Seek64(f, 0, SEEK_END) == 0) {
        int64_t end = Tell64(f);
        size_ = end > 0 ? static_cast<uint64_t>(end) : 0;
    }
    Seek64(f, 0, SEEK_SET);
    valueBudget_ = size_ * nef::ReaderLimits::tagBytesPerFileByte + nef::ReaderLimits::tagBytesAllowance;
    pixelBudget_ = nef::ReaderLimits::maxPixelsPerFile;
    jpegReadBudget_ = size_ * nef::ReaderLimits::jpegBytesPerFileByte;
}

void stream::seek(uint64_t offset) {
    if (!file_) return;
    // Nothing can be read past the end, so a seek beyond it lands at the end:
    // every handle (files, memory streams that refuse such seeks) then fails
    // the next read the same way.
    if (offset > size_) offset = size_;
    Seek64(file_, static_cast<int64_t>(offset), SEEK_SET);
}

void stream::skip(int64_t delta) {
    if (!file_) return;
    int64_t target = int64_t(tell()) + delta;
    seek(target < 0 ? 0 : uint64_t(target));
}

uint64_t stream::tell() const {
    if (!file_) return 0;
    int64_t pos = Tell64(file_);
    return pos > 0 ? static_cast<uint64_t>(pos) : 0;
}

bool stream::TakeValueBudget(uint64_t bytes) {
    if (bytes > valueBudget_) return false;
    valueBudget_ -= bytes;
    return true;
}

ifstream::ifstream(const char* path) { Attach(path ? fopen(path, "rb") : nullptr); }

ifstream::ifstream(FILE* adopted) { Attach(adopted); }

namespace {

bool ReadItem(FILE* file, void* buffer, size_t n) {
    if (!file) return false;
    return n == 0 || fread(buffer, n, 1, file) == 1;
}

}  // namespace

bool ifstream::read(void* buffer, size_t n) {
    bool whole = ReadItem(file_, buffer, n);
    if (!whole) good_ = false;
    return whole;
}

probestream::probestream(const stream& owner) {
    file_ = owner.file();
    good_ = owner.good();
    size_ = owner.size();
}

// The handle belongs to the owner.
probestream::~probestream() { file_ = nullptr; }

bool probestream::read(void* buffer, size_t n) {
    bool whole = ReadItem(file_, buffer, n);
    if (!whole) good_ = false;
    return whole;
}

TiffHeader ReadTiffHeader(istream& in) {
    uint8_t b[8] = {};
    in.seek(0);
    in.read(b, sizeof b);
    return ParseTiffHeader(b);
}

TiffHeader ParseTiffHeader(const uint8_t bytes[8]) {
    uint8_t b[8];
    std::memcpy(b, bytes, sizeof b);
    if (b[0] == 'M') {
        std::swap(b[2], b[3]);
        std::swap(b[4], b[7]);
        std::swap(b[5], b[6]);
    }
    uint16_t magic = uint16_t(b[2] | (b[3] << 8));
    uint32_t offset = uint32_t(b[4]) | (uint32_t(b[5]) << 8) | (uint32_t(b[6]) << 16) | (uint32_t(b[7]) << 24);
    TiffHeader h;
    h.bigEndian = b[0] == 'M';
    h.firstOffset = offset;
    h.valid = magic == 42 && b[0] == b[1] && (b[0] == 'I' || b[0] == 'M') && offset != 0;
    return h;
}

bool istream::ReadJpegSize(uint32_t& width, uint32_t& height) {
    bool found = false;
    uint8_t code = 0;
    uint32_t markers = 0;
    do {
        if (++markers > nef::ReaderLimits::maxJpegMarkers) break;
        uint8_t pair[2] = {};
        read(pair, 2);
        code = pair[1];
        if (!good()) break;
        if (code == 0xD8 || code == 0xD9) continue;
        uint8_t len[2] = {};
        read(len, 2);
        uint32_t length = (uint32_t(len[0]) << 8) | len[1];
        if (code == 0xC0) {
            uint8_t frame[5] = {};
            read(frame, sizeof frame);
            if (!good()) break;
            height = (uint32_t(frame[1]) << 8) | frame[2];
            width = (uint32_t(frame[3]) << 8) | frame[4];
            found = true;
        } else {
            // A length below 2 cannot cover its own two bytes; walking on
            // would go backwards or stand still.
            if (length < 2) break;
            skip(int64_t(length) - 2);
        }
    } while (good() && code != 0xC0 && code != 0xD9);
    return found;
}

}  // namespace pmstd
