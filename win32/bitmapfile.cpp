/*
 * Writes bitmap and icon files as bytes, independent of the machine's byte order. WriteBmp24
 * checks the sizes, then writes both headers and streams the rows; IconFile builds a whole file in
 * memory from picture bodies made by the caller. Multi-byte fields go through PutLe16 and PutLe32,
 * which append, so the order of the calls is the file layout.
 */
#include "win32/bitmapfile.h"

#include <algorithm>
#include <limits>

namespace win32 {

void PutLe16(Bytes& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void PutLe32(Bytes& out, uint32_t value) {
    PutLe16(out, value & 0xFFFF);
    PutLe16(out, value >> 16);
}

// Rounds the row's bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) /
// 32 = 4 words, so 16 bytes for 15 of colour.
uint64_t BitmapStride(uint64_t width, uint32_t bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

void PutBitmapFileHeader(Bytes& out, uint32_t fileBytes, uint32_t pixelOffset) {
    out.push_back('B');
    out.push_back('M');
    PutLe32(out, fileBytes);
    PutLe32(out, 0);  // reserved
    PutLe32(out, pixelOffset);
}

void PutBitmapInfoHeader(Bytes& out, const BitmapInfo& info) {
    PutLe32(out, kBitmapInfoHeaderBytes);
    PutLe32(out, uint32_t(info.width));
    PutLe32(out, uint32_t(info.height));
    PutLe16(out, 1);  // planes
    PutLe16(out, info.bitsPerPixel);
    PutLe32(out, 0);  // BI_RGB
    PutLe32(out, info.imageBytes);
    PutLe32(out, info.pixelsPerMetre);
    PutLe32(out, info.pixelsPerMetre);
    PutLe32(out, info.coloursUsed);
    PutLe32(out, 0);  // important colours: all
}

bool WriteBmp24(std::FILE* file, const uint8_t* pixels, int32_t width, int32_t height, uint64_t stride) {
    if (!file || !pixels || width <= 0 || height <= 0 || stride < uint64_t(width) * 3) return false;
    const uint64_t rowBytes = BitmapStride(uint64_t(width), 24);
    const uint64_t pixelBytes = rowBytes * uint64_t(height);
    const uint32_t headerBytes = kBitmapFileHeaderBytes + kBitmapInfoHeaderBytes;
    // The headers hold sizes in 32 bits, so the sum is checked in 64 bits before the casts below
    // could cut it.
    if (pixelBytes + headerBytes > std::numeric_limits<uint32_t>::max()) return false;

    Bytes header;
    header.reserve(headerBytes);
    PutBitmapFileHeader(header, uint32_t(headerBytes + pixelBytes), headerBytes);
    BitmapInfo info;
    info.width = width;
    info.height = height;
    info.imageBytes = uint32_t(pixelBytes);
    info.pixelsPerMetre = 2835;  // 72 dpi
    PutBitmapInfoHeader(header, info);
    if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) return false;

    // The source row may carry non-zero padding or a wider stride; the file's
    // padding is always zero.
    Bytes row(size_t(rowBytes), 0);
    const size_t used = size_t(width) * 3;
    // The positive height in the header means bottom-up rows, so the last source row is written
    // first.
    for (int32_t y = height - 1; y >= 0; --y) {
        const uint8_t* from = pixels + uint64_t(y) * stride;
        std::copy(from, from + used, row.begin());
        if (std::fwrite(row.data(), 1, row.size(), file) != row.size()) return false;
    }
    return std::ferror(file) == 0;
}

Bytes IconFile(const std::vector<IconImage>& images) {
    constexpr uint32_t kDirectoryBytes = 6, kEntryBytes = 16;
    Bytes out;
    PutLe16(out, 0);
    PutLe16(out, 1);  // an icon, not a cursor
    PutLe16(out, uint32_t(images.size()));
    // Bodies start after the whole directory: with two pictures the first is at 6 + 16 * 2 = 38,
    // and each later one follows the body before it. The last loop must therefore keep the same
    // order.
    uint32_t offset = kDirectoryBytes + kEntryBytes * uint32_t(images.size());
    for (const IconImage& image : images) {
        out.push_back(uint8_t(image.width));  // 256 would be 0; ours are smaller
        out.push_back(uint8_t(image.height));
        out.push_back(0);  // 256 colours are written as 0
        out.push_back(0);
        PutLe16(out, 1);  // planes
        PutLe16(out, 8);  // bits per pixel
        PutLe32(out, uint32_t(image.body.size()));
        PutLe32(out, offset);
        offset += uint32_t(image.body.size());
    }
    for (const IconImage& image : images) out.insert(out.end(), image.body.begin(), image.body.end());
    return out;
}

}  // namespace win32
