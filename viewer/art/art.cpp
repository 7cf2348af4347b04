/*
 * Draws the button faces, glyphs and icon pixel by pixel into palette images, then serialises them
 * as .bmp and .ico bytes. AllArt drives it: ButtonImage and IconImage paint through
 * IndexedImage::Set, which builds the palette as colours appear, and BitmapFile and IconFile wrap
 * the result. Both formats share PutDib for header, palette and rows. Painting order matters
 * throughout, because a later Set replaces the earlier pixel.
 */
#include "viewer/art/art.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "win32/bitmapfile.h"

namespace viewer::art {

namespace {

// Button faces and glyph colours.
constexpr Colour kRaisedFace{246, 246, 241};
constexpr Colour kRaisedOutline{206, 206, 195};
constexpr Colour kSunkenFace{226, 225, 217};
constexpr Colour kSunkenOutline{157, 157, 146};
constexpr Colour kLightGreen{132, 200, 92};
constexpr Colour kDarkGreen{38, 122, 52};
constexpr Colour kArrowBlue{36, 98, 214};

// Icon colours.
constexpr Colour kFrameLight{250, 249, 243};
constexpr Colour kFrameEdge{150, 150, 146};
constexpr Colour kSkyTop{78, 140, 222};
constexpr Colour kSkyLow{176, 214, 248};
constexpr Colour kSun{250, 214, 72};
constexpr Colour kHill{70, 150, 62};
constexpr Colour kFarHill{118, 178, 84};

// Blends each channel in integers, truncating: red 78 to 176 at step 10 of 21 gives 78 + 980 / 21
// = 124. A step beyond steps carries the blend on past b, and steps of 0 counts as 1.
Colour Mix(Colour a, Colour b, int32_t step, int32_t steps) {
    auto m = [&](uint8_t u, uint8_t v) { return uint8_t(u + (int32_t(v) - u) * step / (steps > 0 ? steps : 1)); };
    return Colour{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// Four bytes per entry. The whole table is written however few colours are used, so the pixel
// offset is the same for every file.
constexpr uint32_t kPaletteBytes = 256 * 4;

uint32_t Stride(int32_t width, uint32_t bitsPerPixel) {
    return uint32_t(win32::BitmapStride(uint64_t(width), bitsPerPixel));
}

// Info header, palette and index rows bottom-up; heightFactor 2 for icons,
// whose header counts the mask rows too.
void PutDib(Bytes& out, const IndexedImage& image, int32_t heightFactor, uint32_t extraImageBytes) {
    // Rows are padded to the stride. A 48 pixel icon has stride 48 and a mask of 8 bytes a row, so
    // its header says height 96 and 48 * 48 + 8 * 48 = 2688 image bytes. The caller must append
    // those mask bytes itself.
    const uint32_t stride = Stride(image.width, 8);
    win32::BitmapInfo info;
    info.width = image.width;
    info.height = image.height * heightFactor;
    info.bitsPerPixel = 8;
    info.imageBytes = stride * uint32_t(image.height) + extraImageBytes;
    win32::PutBitmapInfoHeader(out, info);  // all 256 palette entries
    for (size_t i = 0; i < 256; ++i) {
        // Entries past the image's own palette are written as black; no pixel refers to them. The
        // file order is blue, green, red, then a zero byte.
        const Colour c = i < image.palette.size() ? image.palette[i] : Colour{};
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    for (int32_t y = image.height - 1; y >= 0; --y) {
        const uint8_t* row = &image.pixels[size_t(y) * size_t(image.width)];
        out.insert(out.end(), row, row + image.width);
        out.insert(out.end(), stride - uint32_t(image.width), 0);
    }
}

// The rotate-right glyph: a landscape of two greens under a blue arrow that
// curves over it to the right.
void DrawGlyph(IndexedImage& image, int32_t shift) {
    for (int32_t y = 8; y <= 18; ++y) {
        for (int32_t x = 3; x <= 20; ++x) {
            // A hill that rises to a peak near the middle, on a flat base.
            const bool base = y >= 15;
            // The slope is symmetric about x = 11.5, the middle of a 24 pixel button. Row 8 stays
            // empty because the left side is odd and so at least 1; row 9 covers x 10 to 13, and
            // row 14 already spans the full 3 to 20.
            const bool hill = std::abs(2 * x - 23) <= (y - 8) * 3;
            if (!base && !hill) continue;
            image.Set(x + shift, y + shift, x < 12 ? kLightGreen : kDarkGreen);
        }
    }
    for (int32_t x = 5; x <= 16; ++x) {
        // A shallow parabola with its top at x = 12; adding 9 before dividing by 18 rounds to
        // nearest. It gives y = 6 at x = 5, 3 at x = 12 and 4 at x = 16, where the head is
        // centred.
        const int32_t y = 3 + ((x - 12) * (x - 12) + 9) / 18;
        image.Set(x + shift, y + shift, kArrowBlue);
        image.Set(x + shift, y + 1 + shift, kArrowBlue);
    }
    // The head points right, over the end of the arc.
    for (int32_t x = 16; x <= 19; ++x) {
        // Half the head's height: 3 at x = 16, covering rows 1 to 7, down to 0 at the tip, x = 19.
        const int32_t reach = 19 - x;
        for (int32_t y = 4 - reach; y <= 4 + reach; ++y) image.Set(x + shift, y + shift, kArrowBlue);
    }
}

// A rounded face with a one-pixel outline over the whole image.
void DrawFace(IndexedImage& image, Colour face, Colour outline) {
    const int32_t w = image.width, h = image.height;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const bool edgeX = x == 0 || x == w - 1;
            const bool edgeY = y == 0 || y == h - 1;
            const bool nextToCornerX = x == 1 || x == w - 2;
            const bool nextToCornerY = y == 1 || y == h - 2;
            if (edgeX && edgeY) continue;  // the outer corners stay background
            // Outlining the pixel diagonally inside each corner joins the two edges around the
            // skipped corner, which makes the face look rounded.
            if (edgeX || edgeY || (nextToCornerX && nextToCornerY))
                image.Set(x, y, outline);
            else
                image.Set(x, y, face);
        }
    }
}

}  // namespace

// The fill takes palette index 0, so zeroed pixels already show it.
IndexedImage::IndexedImage(int32_t width, int32_t height, Colour fill)
    : width(width), height(height), palette{fill}, pixels(size_t(width) * size_t(height), 0) {}

// Unlike Set, this has no bounds check: (x, y) must lie inside the picture.
Colour IndexedImage::At(int32_t x, int32_t y) const { return palette[pixels[size_t(y) * size_t(width) + size_t(x)]]; }

void IndexedImage::Set(int32_t x, int32_t y, Colour c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    // Reusing an existing entry keeps each colour at one index. The linear search is cheap for
    // such small palettes.
    size_t index = 0;
    while (index < palette.size() && palette[index] != c) ++index;
    if (index == palette.size()) {
        // A full palette leaves the pixel as it was, and the index always fits a byte.
        if (palette.size() == 256) return;  // the pictures here use a few dozen colours
        palette.push_back(c);
    }
    pixels[size_t(y) * size_t(width) + size_t(x)] = uint8_t(index);
}

IndexedImage ButtonImage(Glyph glyph, Face face) {
    IndexedImage image(Layout::buttonWidth, Layout::buttonHeight, kBackground);
    // The face covers the whole image and must go down before the glyph. Flat draws none, leaving
    // the glyph on the window's background colour.
    if (face == Face::Raised) DrawFace(image, kRaisedFace, kRaisedOutline);
    if (face == Face::Sunken) DrawFace(image, kSunkenFace, kSunkenOutline);
    // A pressed button's glyph sinks by one pixel.
    DrawGlyph(image, face == Face::Sunken ? 1 : 0);
    // Mirrors whole rows after drawing. The face is symmetric, so just the glyph changes; the
    // pressed glyph's shift is mirrored too and goes left and down.
    if (glyph == Glyph::RotateLeft) {
        for (int32_t y = 0; y < image.height; ++y) {
            uint8_t* row = &image.pixels[size_t(y) * size_t(image.width)];
            for (int32_t x = 0; x < image.width / 2; ++x) std::swap(row[x], row[image.width - 1 - x]);
        }
    }
    return image;
}

IndexedImage IconImage(int32_t size) {
    IndexedImage image(size, size, kFrameLight);
    // Sizes 48, 32 and 16 get borders of 6, 4 and 2, leaving inner pictures of 36, 24 and 12
    // pixels.
    const int32_t border = std::max(2, size / 8);
    const int32_t inner = size - 2 * border;
    for (int32_t i = 0; i < size; ++i) {
        image.Set(i, 0, kFrameEdge);
        image.Set(i, size - 1, kFrameEdge);
        image.Set(0, i, kFrameEdge);
        image.Set(size - 1, i, kFrameEdge);
    }
    const int32_t skyRows = inner * 3 / 5;
    for (int32_t y = 0; y < inner; ++y) {
        for (int32_t x = 0; x < inner; ++x) {
            // Each pixel starts as sky, and sun, far hill and near hill then override it in turn,
            // so the nearest thing wins.
            Colour c = Mix(kSkyTop, kSkyLow, y, skyRows);
            // Sun in the upper right.
            const int32_t sx = x - inner * 3 / 4, sy = y - inner / 4;
            // A disc with a radius of about a seventh of the inner picture: at 36 pixels, 1296 /
            // 49 = 26, so roughly 5 pixels.
            if (sx * sx + sy * sy <= (inner * inner) / 49) c = kSun;
            // A far hill, and a near one in front of it.
            const int32_t far = inner * 11 / 20 + (std::abs(x - inner / 3) * 2) / 5;
            if (y >= far) c = kFarHill;
            const int32_t near = inner * 7 / 10 + (std::abs(x - inner * 3 / 4) * 3) / 10 - inner / 10;
            if (y >= near) c = kHill;
            image.Set(border + x, border + y, c);
        }
    }
    return image;
}

Bytes BitmapFile(const IndexedImage& image) {
    // 14 + 40 + 1024 = 1078 bytes precede the pixels, so a 24 by 22 button makes a file of 1078 +
    // 528 = 1606 bytes.
    const uint32_t offset = win32::kBitmapFileHeaderBytes + win32::kBitmapInfoHeaderBytes + kPaletteBytes;
    const uint32_t total = offset + Stride(image.width, 8) * uint32_t(image.height);
    Bytes out;
    win32::PutBitmapFileHeader(out, total, offset);
    PutDib(out, image, 1, 0);
    return out;
}

Bytes IconFile(const std::vector<IndexedImage>& images) {
    std::vector<win32::IconImage> bodies;
    for (const IndexedImage& image : images) {
        // Mask rows hold one bit per pixel and are padded to four bytes, so a 16 pixel row takes 4
        // bytes, not 2.
        const uint32_t maskBytes = Stride(image.width, 1) * uint32_t(image.height);
        Bytes body;
        PutDib(body, image, 2, maskBytes);
        body.insert(body.end(), maskBytes, 0);  // every pixel opaque
        bodies.push_back({image.width, image.height, std::move(body)});
    }
    return win32::IconFile(bodies);
}

std::vector<ArtFile> AllArt() {
    return {
        {"rotate_right_normal.bmp", BitmapFile(ButtonImage(Glyph::RotateRight, Face::Flat))},
        {"rotate_right_hover.bmp", BitmapFile(ButtonImage(Glyph::RotateRight, Face::Raised))},
        {"rotate_right_pressed.bmp", BitmapFile(ButtonImage(Glyph::RotateRight, Face::Sunken))},
        {"rotate_left_normal.bmp", BitmapFile(ButtonImage(Glyph::RotateLeft, Face::Flat))},
        {"rotate_left_hover.bmp", BitmapFile(ButtonImage(Glyph::RotateLeft, Face::Raised))},
        {"rotate_left_pressed.bmp", BitmapFile(ButtonImage(Glyph::RotateLeft, Face::Sunken))},
        {"glimpser.ico", IconFile({IconImage(48), IconImage(32), IconImage(16)})},
    };
}

}  // namespace viewer::art
