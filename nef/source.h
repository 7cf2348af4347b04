// The byte sources under a stream: a C file and memory. Others (a shell
// stream, for example) derive from the same interface.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "imaging/bytesource.h"

namespace pmstd {

// The streams' name for the byte source the imaging library defines.
using source = imaging::ByteSource;

// An open C file, which the source closes. Keeps track of the handle's
// position so that sequential reads cost no seek.
class filesource : public source {
public:
    // Opens path for reading; valid() is false when it cannot be opened.
    explicit filesource(const char* path);
    // Adopts an open handle (memory streams in tests and fuzzing).
    explicit filesource(FILE* adopted);
    ~filesource() override;
    filesource(const filesource&) = delete;
    filesource& operator=(const filesource&) = delete;

    bool valid() const { return file_ != nullptr || fd_ >= 0; }
    uint64_t size() const override { return size_; }
    size_t readAt(uint64_t offset, void* buffer, size_t n) override;

private:
    void TakeSize();

    FILE* file_ = nullptr;
    uint64_t size_ = 0;
    uint64_t at_ = 0;
    bool atKnown_ = false;
    int fd_ = -1;  // a regular file this source opened, read by position (not on Windows)
};

// Bytes in memory, viewed (the caller keeps them alive) or owned.
class memorysource : public source {
public:
    memorysource(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    explicit memorysource(std::vector<uint8_t> owned)
        : owned_(std::move(owned)), data_(owned_.data()), size_(owned_.size()) {}
    memorysource(const memorysource&) = delete;
    memorysource& operator=(const memorysource&) = delete;

    uint64_t size() const override { return size_; }
    size_t readAt(uint64_t offset, void* buffer, size_t n) override;

private:
    std::vector<uint8_t> owned_;
    const uint8_t* data_;
    size_t size_;
};

// Another source's bytes through a few cached pages, for the readings of
// one opening of a file: each reader walks the same directories, and the
// source below is asked once per page. Reads longer than a page (pixel
// data) pass straight through.
class cachedsource : public source {
public:
    explicit cachedsource(source& base);
    cachedsource(const cachedsource&) = delete;
    cachedsource& operator=(const cachedsource&) = delete;

    uint64_t size() const override { return base_.size(); }
    size_t readAt(uint64_t offset, void* buffer, size_t n) override;

    static constexpr size_t kPageBytes = 4 * 1024;
    static constexpr size_t kPages = 16;

private:
    struct Page {
        uint64_t start = 0;
        size_t bytes = 0;
        bool filled = false;
        uint8_t data[kPageBytes];
    };
    // The page that holds offset, read from the base when it is not cached.
    const Page& PageAt(uint64_t offset);

    source& base_;
    std::unique_ptr<Page[]> pages_;
    size_t next_ = 0;  // the page replaced next, in turn
};

// A file source for path, or nullptr when it cannot be opened.
std::unique_ptr<source> OpenFileSource(const char* path);

}  // namespace pmstd
