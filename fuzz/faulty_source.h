// Bytes as a shell stream may give them, for the targets that read through
// a stream: the mode byte (the input's last) chooses reads cut short from
// some offset, or a stated size that is not the real one.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "nef/source.h"

namespace fuzzing {

class FaultySource final : public pmstd::source {
public:
    FaultySource(const uint8_t* data, size_t size, uint8_t mode)
        : data_(data), size_(size), mode_(mode), cut_(size * (mode & 0x0F) / 16) {}

    uint64_t size() const override {
        switch (mode_ >> 6) {
            case 1: return size_ / 2 + 1;            // claims fewer bytes than it has
            case 2: return uint64_t(size_) * 3 + 7;  // claims more
            default: return size_;
        }
    }
    size_t readAt(uint64_t offset, void* buffer, size_t n) override {
        if (offset >= size_) return 0;
        size_t count = size_t(std::min<uint64_t>(n, size_ - offset));
        // Reads that fail from the cut on, as a damaged disk gives them.
        if ((mode_ & 0x30) == 0x30 && offset + count > cut_) count = offset < cut_ ? size_t(cut_ - offset) : 0;
        std::memcpy(buffer, data_ + offset, count);
        return count;
    }

private:
    const uint8_t* data_;
    size_t size_;
    uint8_t mode_;
    uint64_t cut_;
};

}  // namespace fuzzing
