// The picture types every room shares: an owning 24-bit picture, a read-only
// view of one, and a rectangle of pixels.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace imaging {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
// Pixel memory comes from calloc/malloc so that the C decoder can own it
// across libjpeg's non-local error return.
using PixelBuffer = std::unique_ptr<uint8_t[], FreeDeleter>;

// Row stride of a buffer: bytes per row rounded up to a multiple of 4.
inline uint64_t RowStride(uint64_t width, uint64_t components) {
    return (width * components + 3) & ~uint64_t{3};
}

// A part of a picture or of a bitmap: left, top, width, height.
struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// A read-only view of blue-green-red pixels, top row first, rows `stride`
// bytes apart (the layout of a decoded picture).
struct BgrView {
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    uint64_t stride = 0;
};

// The owning picture: 24-bit blue-green-red pixels, top row first, rows
// padded to a multiple of 4 bytes with zero bytes.
struct DecodedImage {
    PixelBuffer pixels;
    int32_t width = 0;
    int32_t height = 0;

    explicit operator bool() const { return pixels != nullptr; }
    uint64_t Stride() const { return RowStride(uint64_t(width), 3); }
    BgrView View() const { return {pixels.get(), width, height, Stride()}; }
};

}  // namespace imaging
