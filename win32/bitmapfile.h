// Windows' picture files as bytes: the little-endian fields they are made
// of, bitmap (.bmp) headers, a 24-bit bitmap file and the icon (.ico)
// directory. Platform-free: the native tool, the test support and the
// programs that draw resources during the build write through it too.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

namespace win32 {

using Bytes = std::vector<uint8_t>;

void PutLe16(Bytes& out, uint32_t value);  // the low 16 bits
void PutLe32(Bytes& out, uint32_t value);

constexpr uint32_t kBitmapFileHeaderBytes = 14;
constexpr uint32_t kBitmapInfoHeaderBytes = 40;

// Bytes of one row of a bitmap, padded to a multiple of 4.
uint64_t BitmapStride(uint64_t width, uint32_t bitsPerPixel);

// The fields of a BITMAPINFOHEADER that vary; always one plane, BI_RGB.
struct BitmapInfo {
    int32_t width = 0;
    int32_t height = 0;  // positive: rows bottom-up
    uint32_t bitsPerPixel = 24;
    uint32_t imageBytes = 0;
    uint32_t pixelsPerMetre = 0;  // both ways
    uint32_t coloursUsed = 0;     // 0: all that the bits per pixel allow
};

void PutBitmapFileHeader(Bytes& out, uint32_t fileBytes, uint32_t pixelOffset);
void PutBitmapInfoHeader(Bytes& out, const BitmapInfo& info);

// A 24-bit bitmap file of width x height pixels, given as top-down rows of
// blue, green, red, stride bytes apart: the headers, then the rows
// bottom-up with zero padding, at 72 dpi. False when the picture is empty,
// too large for the format, or the stream fails.
bool WriteBmp24(std::FILE* file, const uint8_t* pixels, int32_t width, int32_t height, uint64_t stride);

// One picture of an icon file: its bitmap as the file holds it (info
// header of twice the height, palette, colour rows, mask rows).
struct IconImage {
    int32_t width = 0;   // 1 to 255
    int32_t height = 0;
    Bytes body;
};

// An icon file of 256-colour pictures, in the order given.
Bytes IconFile(const std::vector<IconImage>& images);

}  // namespace win32
