// The icon and button images the viewer's resources are made from.
#include <gtest/gtest.h>

#include "viewer/art/art.h"

namespace {

using viewer::Colour;
using viewer::art::Bytes;
using viewer::art::Face;
using viewer::art::Glyph;
using viewer::art::IndexedImage;

// Builds the value from single bytes, lowest first, so the host's byte order and alignment play no
// part. Each byte is widened before its shift because a byte of 128 or more shifted by 24 would
// not fit an int. The caller must make sure that at + 3 lies inside b.
uint32_t U32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

constexpr Face kFaces[] = {Face::Flat, Face::Raised, Face::Sunken};

// What the resource compiler keeps of a button bitmap: 40-byte header,
// 1024 bytes of palette, 528 bytes of pixels.
TEST(ButtonBitmaps, FormatAndSize) {
    for (Glyph g : {Glyph::RotateRight, Glyph::RotateLeft}) {
        for (Face f : kFaces) {
            const Bytes file = viewer::art::BitmapFile(viewer::art::ButtonImage(g, f));
            // 1592 is 40 + 1024 + 528; the other 14 bytes are the file header, which a bitmap
            // resource does not keep. A wrong size ends the test here, before the fixed offsets
            // below are read.
            ASSERT_EQ(file.size(), 14u + 1592u);
            EXPECT_EQ(file[0], 'B');
            EXPECT_EQ(U32(file, 2), file.size());
            EXPECT_EQ(U32(file, 10), 14u + 40u + 1024u);
            EXPECT_EQ(U32(file, 14), 40u);
            EXPECT_EQ(int32_t(U32(file, 18)), 24);
            EXPECT_EQ(int32_t(U32(file, 22)), 22);  // positive: bottom-up
            EXPECT_EQ(U16(file, 28), 8);
            // 24 one-byte pixels are already a multiple of four, so rows carry no padding: 24 * 22
            // = 528.
            EXPECT_EQ(U32(file, 34), 528u);
        }
    }
}

// Rows are stored bottom-up: the file's last row is the image's top row.
TEST(ButtonBitmaps, RowsBottomUpThroughThePalette) {
    const IndexedImage image = viewer::art::ButtonImage(Glyph::RotateRight, Face::Raised);
    const Bytes file = viewer::art::BitmapFile(image);
    const size_t pixels = 14 + 40 + 1024;
    for (int32_t y : {0, 5, 21}) {
        for (int32_t x : {0, 3, 12, 23}) {
            // Image row 0 is read at 21 * 24 = 504 bytes into the pixels, row 21 at 0.
            const uint8_t index = file[pixels + size_t(21 - y) * 24 + size_t(x)];
            const Colour c = image.At(x, y);
            // Palette entries take four bytes in the order blue, green, red, unused, hence red at
            // + 2. Index 5 starts at 54 + 20 = 74, with its red at 76.
            EXPECT_EQ(file[14 + 40 + 4 * index + 2], c.r) << x << "," << y;
            EXPECT_EQ(file[14 + 40 + 4 * index + 1], c.g);
            EXPECT_EQ(file[14 + 40 + 4 * index + 0], c.b);
        }
    }
}

// At rest a button is its glyph on the window's background; under the
// pointer a face fills it, lighter when raised than when sunken.
TEST(ButtonBitmaps, Faces) {
    const Colour background = viewer::kBackground;
    const IndexedImage rest = viewer::art::ButtonImage(Glyph::RotateRight, Face::Flat);
    const IndexedImage raised = viewer::art::ButtonImage(Glyph::RotateRight, Face::Raised);
    const IndexedImage sunken = viewer::art::ButtonImage(Glyph::RotateRight, Face::Sunken);
    for (const IndexedImage* image : {&rest, &raised, &sunken}) {
        // Corners stay background: the face is rounded.
        EXPECT_EQ(image->At(0, 0), background);
        EXPECT_EQ(image->At(23, 21), background);
    }
    EXPECT_EQ(rest.At(12, 0), background);
    EXPECT_EQ(rest.At(1, 11), background);
    // Exact colours: a change of shade in the art has to be repeated here. The edge at (12, 0) is
    // darker than the fill at (3, 20) in both faces.
    EXPECT_EQ(raised.At(12, 0), (Colour{206, 206, 195}));
    EXPECT_EQ(raised.At(3, 20), (Colour{246, 246, 241}));
    EXPECT_EQ(sunken.At(12, 0), (Colour{157, 157, 146}));
    EXPECT_EQ(sunken.At(3, 20), (Colour{226, 225, 217}));

    // The glyph: greens below, blue above.
    int light = 0, dark = 0, blue = 0;
    for (int32_t y = 0; y < 22; ++y)
        for (int32_t x = 0; x < 24; ++x) {
            const Colour c = rest.At(x, y);
            // Has to come before the colour tests: the window background has blue as its strongest
            // channel and would count as glyph in every row.
            if (c == background) continue;
            if (c.b > c.r && c.b > c.g) {
                ++blue;
                EXPECT_LT(y, 11);
            } else if (c.g > c.r && c.g > c.b) {
                // The conditional picks the counter that is incremented: green 161 counts as
                // light, 160 as dark.
                ++(c.g > 160 ? light : dark);
                EXPECT_GE(y, 8);
            }
        }
    // Without these minimums an empty glyph would pass, since the loop skips every background
    // pixel.
    EXPECT_GT(light, 20);
    EXPECT_GT(dark, 20);
    EXPECT_GT(blue, 10);
}

TEST(ButtonBitmaps, RotateLeftMirrorsRotateRight) {
    for (Face f : kFaces) {
        const IndexedImage right = viewer::art::ButtonImage(Glyph::RotateRight, f);
        const IndexedImage left = viewer::art::ButtonImage(Glyph::RotateLeft, f);
        // Column 0 pairs with 23 and 11 with 12. Colours are compared, not palette indexes, and
        // the first mismatch ends the test.
        for (int32_t y = 0; y < 22; ++y)
            for (int32_t x = 0; x < 24; ++x) ASSERT_EQ(left.At(x, y), right.At(23 - x, y)) << x << "," << y;
        // Not symmetric itself, or the two buttons would look alike.
        EXPECT_NE(left.pixels, right.pixels);
    }
}

TEST(Icon, ThreeSizesOf256Colours) {
    const Bytes ico = viewer::art::IconFile(
        {viewer::art::IconImage(48), viewer::art::IconImage(32), viewer::art::IconImage(16)});
    EXPECT_EQ(U16(ico, 0), 0);
    EXPECT_EQ(U16(ico, 2), 1);
    ASSERT_EQ(U16(ico, 4), 3);
    const int32_t sizes[] = {48, 32, 16};
    for (size_t i = 0; i < 3; ++i) {
        // Entries follow a 6-byte header, 16 bytes each: they start at 6, 22 and 38.
        const size_t entry = 6 + 16 * i;
        EXPECT_EQ(ico[entry], sizes[i]);
        EXPECT_EQ(ico[entry + 1], sizes[i]);
        EXPECT_EQ(ico[entry + 2], 0);  // 256 colours
        EXPECT_EQ(U16(ico, entry + 6), 8);
        const uint32_t bytes = U32(ico, entry + 8), offset = U32(ico, entry + 12);
        // Checked before anything is read through offset, which comes from the file itself.
        ASSERT_LE(size_t(offset) + bytes, ico.size());
        const uint32_t s = uint32_t(sizes[i]);
        // One bit per pixel, each row padded to 32 bits: size 48 needs 8 bytes a row, 384 in all;
        // size 16 needs 4 a row, 64 in all.
        const uint32_t mask = (s + 31) / 32 * 4 * s;
        EXPECT_EQ(bytes, 40 + 1024 + s * s + mask);
        EXPECT_EQ(U32(ico, offset + 4), s);
        EXPECT_EQ(U32(ico, offset + 8), 2 * s);  // colour rows and mask rows
        EXPECT_EQ(U16(ico, offset + 14), 8);
    }
}

// A photograph in a light frame: light all round, coloured within.
TEST(Icon, LightFrameAroundAPicture) {
    for (int32_t size : {48, 32, 16}) {
        const IndexedImage icon = viewer::art::IconImage(size);
        auto light = [](Colour c) { return c.r >= 240 && c.g >= 240 && c.b >= 235; };
        EXPECT_TRUE(light(icon.At(1, size / 2))) << size;
        EXPECT_TRUE(light(icon.At(size - 2, size / 2))) << size;
        EXPECT_TRUE(light(icon.At(size / 2, 1))) << size;
        EXPECT_TRUE(light(icon.At(size / 2, size - 2))) << size;
        // For size 48 the samples are (16, 16) and (24, 36), for size 16 (5, 5) and (8, 12). Only
        // the order of the channels is checked, so shades may differ between sizes.
        const Colour sky = icon.At(size / 3, size / 3);
        const Colour ground = icon.At(size / 2, size - size / 4);
        EXPECT_GT(sky.b, sky.r) << size;
        EXPECT_GT(ground.g, ground.b) << size;
        EXPECT_GT(ground.g, ground.r) << size;
    }
}

TEST(AllArt, OneFilePerResourcePicture) {
    const auto files = viewer::art::AllArt();
    // Two glyphs in three faces, and the icon.
    ASSERT_EQ(files.size(), 7u);
    for (const auto& f : files) EXPECT_FALSE(f.bytes.empty()) << f.name;
}

}  // namespace
