// Random-access bytes: a file, memory, or any other store a caller can read
// at an offset (a shell stream, for example). The JPEG decoder reads its
// stream through one; the NEF reader's streams are built over one.
#pragma once
#include <cstddef>
#include <cstdint>

namespace imaging {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Bytes in the source; readers take it once, when they start.
    virtual uint64_t size() const = 0;
    // Copies up to n bytes from offset; a short count at the end or on error.
    virtual size_t readAt(uint64_t offset, void* buffer, size_t n) = 0;
};

}  // namespace imaging
