// The file streams every NEF reader uses: a thin wrapper over a C FILE* that
// remembers the first short read for the rest of its life.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace pmstd {

class stream {
public:
    stream(const stream&) = delete;
    stream& operator=(const stream&) = delete;

    bool good() const { return good_; }
    FILE* file() const { return file_; }

    // Positioning goes straight to the handle; it never changes good().
    void seek(uint64_t offset);
    void skip(int64_t delta);
    uint64_t tell() const;

    // Size of the file in bytes, taken when it was opened (0 without a file).
    uint64_t size() const { return size_; }

    // Budget of tag-value bytes this stream may still hand to the directory
    // reader; see nef::ReaderLimits.
    bool TakeValueBudget(uint64_t bytes);

    // Pixels this stream's file may still have decoded; see
    // nef::ReaderLimits::maxPixelsPerFile.
    uint64_t PixelBudget() const { return pixelBudget_; }
    void SpendPixels(uint64_t pixels) { pixelBudget_ -= pixels < pixelBudget_ ? pixels : pixelBudget_; }

    // Bytes libjpeg may still read from this stream's file; see
    // nef::ReaderLimits::jpegBytesPerFileByte.
    uint64_t JpegReadBudget() const { return jpegReadBudget_; }
    void SpendJpegReads(uint64_t bytes) { jpegReadBudget_ -= bytes < jpegReadBudget_ ? bytes : jpegReadBudget_; }

protected:
    stream() = default;
    ~stream();
    void Attach(FILE* f);

    FILE* file_ = nullptr;
    bool good_ = false;
    uint64_t size_ = 0;
    uint64_t valueBudget_ = 0;
    uint64_t pixelBudget_ = 0;
    uint64_t jpegReadBudget_ = 0;
};

class istream : public stream {
public:
    // Reads n bytes as one item; a short read makes the stream not good for
    // good. It does not check good() first.
    virtual bool read(void* buffer, size_t n) = 0;

    // Scans JPEG marker segments from the current position for a baseline
    // frame header; stores its width and height when found.
    bool ReadJpegSize(uint32_t& width, uint32_t& height);

protected:
    istream() = default;
    ~istream() = default;
};

class ifstream : public istream {
public:
    explicit ifstream(const char* path);
    // Adopts an open handle (memory streams in tests and fuzzing); the stream
    // closes it.
    explicit ifstream(FILE* adopted);
    ~ifstream() = default;

    bool read(void* buffer, size_t n) override;
};

// A second reader over another stream's handle, with a good flag of its own:
// a scan that may run into the end of the file (the JPEG size scan) leaves
// the owner's stream good for the directories still to be read.
class probestream : public istream {
public:
    explicit probestream(const stream& owner);
    ~probestream();

    bool read(void* buffer, size_t n) override;
};

struct TiffHeader {
    bool valid = false;
    bool bigEndian = false;
    uint32_t firstOffset = 0;
};

// Checks 8 bytes as a TIFF header: "II" or "MM", 42 in that order, a first
// directory offset that is not 0.
TiffHeader ParseTiffHeader(const uint8_t bytes[8]);

// Reads and checks the 8-byte TIFF header at offset 0.
TiffHeader ReadTiffHeader(istream& in);

}  // namespace pmstd
