// The streams every NEF reader uses: a bounded cursor of their own over a
// source of bytes, read through a block buffer, with a good flag that
// remembers the first short read for the rest of the stream's life. What a
// load may spend is not the stream's business (nef/budget.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "nef/source.h"

namespace pmstd {

class stream {
public:
    stream(const stream&) = delete;
    stream& operator=(const stream&) = delete;

    bool good() const { return good_; }
    // Whether there are bytes under the stream (false for a file that could
    // not be opened).
    bool is_open() const { return bytes_ != nullptr; }
    // The bytes under the stream, or nullptr.
    source* bytes() const { return bytes_; }

    // Positioning never changes good(). A seek beyond the end lands at the
    // end, so the next read fails.
    void seek(uint64_t offset);
    void skip(int64_t delta);
    uint64_t tell() const { return pos_; }

    // Size of the source in bytes, taken when the stream was made (0 without one).
    uint64_t size() const { return size_; }

protected:
    stream() = default;
    ~stream() = default;
    // Takes the size from the bytes (none: not good).
    void Attach(source* bytes);

    source* bytes_ = nullptr;
    bool good_ = false;
    uint64_t size_ = 0;
    uint64_t pos_ = 0;
};

class istream : public stream {
public:
    // Reads n bytes as one item; a short read stores what there was, moves
    // to the end and makes the stream not good for good. It does not check
    // good() first.
    bool read(void* buffer, size_t n) {
        // Most reads are a few bytes from the block already there.
        const Block& b = *block_;
        if (bytes_ && pos_ >= b.start && n <= b.bytes && pos_ - b.start <= b.bytes - n) {
            std::memcpy(buffer, b.data + (pos_ - b.start), n);
            pos_ += n;
            return true;
        }
        return ReadAvailable(buffer, n) == n && bytes_;
    }
    // The same for a run of items: reads up to n bytes and returns how many
    // it stored; fewer than n make the stream not good, as read does.
    size_t ReadAvailable(void* buffer, size_t n);

    // Walks JPEG marker segments from the current position
    // (nef/jpegmarkers.h) to the first frame header, of any kind; stores its
    // width and height when found.
    bool ReadJpegSize(uint32_t& width, uint32_t& height);

protected:
    istream() = default;
    ~istream() = default;

    // Small reads come from one aligned page of the source: a directory
    // and its values cost a read or two, not one per entry; reads of a page
    // or more (strips, tag values) go straight to the caller. A page, not
    // more: a tip touches a few places of a large file, and copying more of
    // each from the system costs more than the reads it saves.
    // Held in the stream itself: a tip's stream lives for a few reads, and
    // an allocation of this size costs the heap more than the reads do.
    struct Block {
        static constexpr size_t kBytes = 4 * 1024;
        uint8_t data[kBytes];
        uint64_t start = 0;
        size_t bytes = 0;
    };
    // A probe reads through its owner's block.
    Block* block_ = &ownBlock_;

private:
    friend class probestream;
    size_t Fetch(uint64_t at, uint8_t* out, size_t n);

    Block ownBlock_;
};

class ifstream : public istream {
public:
    explicit ifstream(const char* path);
    // Adopts an open handle (memory streams in tests and fuzzing); the stream
    // closes it.
    explicit ifstream(FILE* adopted);
    // Over any source: owned, or borrowed for the stream's lifetime.
    explicit ifstream(std::unique_ptr<source> owned);
    explicit ifstream(source& borrowed);
    ~ifstream() = default;

private:
    std::unique_ptr<source> owned_;
};

// A second reader over another stream's bytes, with a position and a good
// flag of its own: a scan that may run into the end of the file (the JPEG
// size scan) leaves the owner's stream good for the directories still to be
// read.
class probestream : public istream {
public:
    explicit probestream(istream& owner);
    ~probestream() = default;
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
