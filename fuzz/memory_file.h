// Fuzz inputs as read-only C streams, so the readers run their real file
// code paths over the bytes libFuzzer hands in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace fuzzing {

// A read-only stream over the bytes, or nullptr for an empty input (a
// zero-length memory stream is not portable). The bytes must outlive it.
inline FILE* OpenMemory(const uint8_t* data, size_t size) {
    if (size == 0) return nullptr;
    return fmemopen(const_cast<uint8_t*>(data), size, "rb");
}

// Closes a FILE* on scope exit, for code that does not hand it to a stream.
class FileCloser {
public:
    explicit FileCloser(FILE* f) : file_(f) {}
    ~FileCloser() {
        if (file_) fclose(file_);
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;
    FILE* get() const { return file_; }

private:
    FILE* file_;
};

// Reads the first and the last byte of a buffer the reader says it filled,
// so that a buffer shorter than its claimed size trips AddressSanitizer.
inline void TouchEnds(const uint8_t* p, uint64_t bytes) {
    if (!p || bytes == 0) __builtin_trap();
    volatile uint8_t sink = p[0];
    sink = p[bytes - 1];
    (void)sink;
}

}  // namespace fuzzing
