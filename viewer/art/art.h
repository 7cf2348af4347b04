// Glimpser's icon and button images, drawn from code: 256-colour pictures
// written as the .bmp and .ico files its resources are compiled from.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "viewer/layout.h"

namespace viewer::art {

using Bytes = std::vector<uint8_t>;

// A picture of palette indices, top row first; at most 256 colours.
struct IndexedImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<Colour> palette;
    std::vector<uint8_t> pixels;

    IndexedImage(int32_t width, int32_t height, Colour fill);
    Colour At(int32_t x, int32_t y) const;
    void Set(int32_t x, int32_t y, Colour c);  // outside the picture: ignored
};

enum class Glyph { RotateRight, RotateLeft };  // RotateLeft is RotateRight mirrored
enum class Face { Flat, Raised, Sunken };       // rest, hover, pressed

IndexedImage ButtonImage(Glyph glyph, Face face);
// A miniature photograph in a light frame, size by size pixels.
IndexedImage IconImage(int32_t size);

// A bitmap file: 14-byte file header, 40-byte info header, 256-entry
// palette, rows bottom-up.
Bytes BitmapFile(const IndexedImage& image);
// An icon file holding the pictures, each 8 bits per pixel and opaque.
Bytes IconFile(const std::vector<IndexedImage>& images);

// Every file the resources take, by the name the resource script uses.
struct ArtFile {
    std::string name;
    Bytes bytes;
};
std::vector<ArtFile> AllArt();

}  // namespace viewer::art
