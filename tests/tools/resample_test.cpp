#include "imaging/resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using imaging::DecodedImage;
using imaging::BgrView;
using imaging::Rect;

// A padded BGR buffer filled pixel by pixel.
struct Picture {
    int32_t width, height;
    uint64_t stride;
    std::vector<uint8_t> bytes;

    Picture(int32_t w, int32_t h) : width(w), height(h), stride((uint64_t(w) * 3 + 3) & ~3ull), bytes(stride * h, 0) {}
    uint8_t* at(int32_t x, int32_t y) { return &bytes[y * stride + x * 3]; }
    void Set(int32_t x, int32_t y, uint8_t b, uint8_t g, uint8_t r) {
        at(x, y)[0] = b;
        at(x, y)[1] = g;
        at(x, y)[2] = r;
    }
    BgrView View() const { return {bytes.data(), width, height, stride}; }
};

const uint8_t* Pixel(const DecodedImage& image, int32_t x, int32_t y) {
    return image.pixels.get() + y * image.Stride() + x * 3;
}

TEST(Resample, HalvingGivesTheExactMeanOfEachBlockPerChannel) {
    // Channels differ per pixel so that a swapped or shifted channel shows.
    // Each channel is linear with even coefficients, so every block mean is
    // a whole number and rounding cannot hide an error.
    Picture p(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) p.Set(x, y, uint8_t(10 * x + 2 * y), uint8_t(100 + 4 * y), uint8_t(200 - 8 * x - 4 * y));
    const DecodedImage out = imaging::Resample(p.View(), {0, 0, 4, 4}, 2, 2);
    ASSERT_TRUE(out.pixels);
    ASSERT_EQ(out.width, 2);
    ASSERT_EQ(out.height, 2);
    for (int by = 0; by < 2; ++by)
        for (int bx = 0; bx < 2; ++bx)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int y = 2 * by; y < 2 * by + 2; ++y)
                    for (int x = 2 * bx; x < 2 * bx + 2; ++x) sum += p.at(x, y)[c];
                EXPECT_EQ(Pixel(out, bx, by)[c] * 4, sum) << bx << "," << by << " channel " << c;
            }
}

TEST(Resample, PartialPixelsCountByTheirCoverage) {
    // 3 -> 2: each output pixel covers one and a half input pixels.
    Picture p(3, 1);
    p.Set(0, 0, 0, 30, 90);
    p.Set(1, 0, 60, 30, 0);
    p.Set(2, 0, 120, 31, 30);
    const DecodedImage out = imaging::Resample(p.View(), {0, 0, 3, 1}, 2, 1);
    ASSERT_TRUE(out.pixels);
    EXPECT_EQ(Pixel(out, 0, 0)[0], 20);   // (2*0 + 60) / 3
    EXPECT_EQ(Pixel(out, 1, 0)[0], 100);  // (60 + 2*120) / 3
    EXPECT_EQ(Pixel(out, 0, 0)[1], 30);
    EXPECT_EQ(Pixel(out, 1, 0)[1], 31);  // (30 + 2*31) / 3 = 30.67 rounds up
    EXPECT_EQ(Pixel(out, 0, 0)[2], 60);  // (2*90 + 0) / 3
    EXPECT_EQ(Pixel(out, 1, 0)[2], 20);  // (0 + 2*30) / 3
}

TEST(Resample, EnlargingInterpolatesBetweenPixelCentres) {
    Picture p(2, 1);
    p.Set(0, 0, 0, 0, 0);
    p.Set(1, 0, 200, 200, 200);
    const DecodedImage out = imaging::Resample(p.View(), {0, 0, 2, 1}, 4, 1);
    ASSERT_TRUE(out.pixels);
    const int expected[] = {0, 50, 150, 200};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(out, x, 0)[1], expected[x]) << x;
}

TEST(Resample, SolidRectangleStaysSolidAtAnySizeAndNothingOutsideLeaks) {
    struct Case {
        Rect rect;
        int32_t width, height;
    };
    const Case cases[] = {
        {{2, 1, 7, 5}, 3, 2},    // shrink by fractional factors
        {{2, 1, 7, 5}, 1, 1},    // down to one pixel
        {{3, 2, 3, 2}, 10, 7},   // enlarge
        {{1, 3, 9, 2}, 4, 5},    // shrink one axis, grow the other
        {{0, 0, 11, 9}, 11, 9},  // the whole picture, same size
    };
    for (const Case& c : cases) {
        Picture p(11, 9);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 11; ++x) p.Set(x, y, 255, 255, 255);
        for (int y = c.rect.y; y < c.rect.y + c.rect.height; ++y)
            for (int x = c.rect.x; x < c.rect.x + c.rect.width; ++x) p.Set(x, y, 17, 99, 201);
        const DecodedImage out = imaging::Resample(p.View(), c.rect, c.width, c.height);
        ASSERT_TRUE(out.pixels);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const uint8_t* px = Pixel(out, x, y);
                ASSERT_EQ(px[0], 17) << c.width << "x" << c.height << " at " << x << "," << y;
                ASSERT_EQ(px[1], 99);
                ASSERT_EQ(px[2], 201);
            }
            for (uint64_t k = uint64_t(c.width) * 3; k < out.Stride(); ++k)
                ASSERT_EQ(out.pixels[y * out.Stride() + k], 0) << "padding of row " << y;
        }
    }
}

TEST(Resample, RefusesWhatItCannotRead) {
    Picture p(4, 3);
    const Rect bad[] = {{0, 0, 0, 3}, {0, 0, 5, 3}, {-1, 0, 2, 2}, {3, 2, 2, 2}, {0, 0, 4, -1}};
    for (const Rect& r : bad)
        EXPECT_FALSE(imaging::Resample(p.View(), r, 2, 2).pixels) << r.x << "," << r.y << " " << r.width << "x" << r.height;
    EXPECT_FALSE(imaging::Resample(p.View(), {0, 0, 4, 3}, 0, 2).pixels);
    BgrView narrowStride = p.View();
    narrowStride.stride = 11;
    EXPECT_FALSE(imaging::Resample(narrowStride, {0, 0, 4, 3}, 2, 2).pixels);
}

// A 17-pixel-wide picture decoded at 1/8 is 3 pixels: two of 8 full-size
// columns and one of 1. Reduced into one pixel, each weighs by the columns
// it stands for, not by an equal third.
TEST(ResampleReduced, EachDctPixelCountsForTheColumnsItStandsFor) {
    Picture reduced(3, 1);
    reduced.Set(0, 0, 0, 0, 0);
    reduced.Set(1, 0, 0, 0, 0);
    reduced.Set(2, 0, 170, 170, 170);
    const DecodedImage out = imaging::ResampleReduced(reduced.View(), 17, 1, Rect{0, 0, 17, 1}, 1, 1);
    ASSERT_TRUE(out.pixels);
    EXPECT_EQ(Pixel(out, 0, 0)[0], 10);  // 170 / 17, not 170 / 3
    // The right half of the full picture: columns 9..16, one DCT pixel
    // of 7 and the last of 1.
    const DecodedImage right = imaging::ResampleReduced(reduced.View(), 17, 1, Rect{9, 0, 8, 1}, 1, 1);
    ASSERT_TRUE(right.pixels);
    EXPECT_EQ(Pixel(right, 0, 0)[0], 21);  // 170 / 8, rounded
}

// At 3/8 a 17-pixel-wide picture is 7 pixels: six of 8/3 full-size
// columns and the last of the 1 column left. Each weighs by what it stands
// for, not by an equal seventh.
TEST(ResampleReduced, EachPixelOfAnEighthsScaleCountsForWhatItStandsFor) {
    Picture reduced(7, 1);
    reduced.Set(6, 0, 255, 255, 255);
    const DecodedImage out = imaging::ResampleReduced(reduced.View(), 17, 1, Rect{0, 0, 17, 1}, 1, 1);
    ASSERT_TRUE(out.pixels);
    EXPECT_EQ(Pixel(out, 0, 0)[0], 15);  // 255 / 17, not 255 / 7
    // Columns 8..16: reduced pixel 3 from 8 to 32/3, pixels 4 and 5 whole,
    // and the last column.
    reduced.Set(3, 0, 90, 90, 90);
    const DecodedImage right = imaging::ResampleReduced(reduced.View(), 17, 1, Rect{8, 0, 9, 1}, 1, 1);
    ASSERT_TRUE(right.pixels);
    EXPECT_EQ(Pixel(right, 0, 0)[0], 55);  // (90 * 8/3 + 255) / 9, rounded
}

// Into memory of the caller's: the same pixels as a picture of its own,
// with an opaque alpha byte at 4 bytes per pixel, and nothing written
// outside the target.
TEST(ResampleReduced, WritesIntoATargetOfThreeOrFourBytesPerPixel) {
    Picture reduced(6, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x) reduced.Set(x, y, uint8_t(x * 40), uint8_t(y * 60), uint8_t(x * y * 10));
    const Rect all{0, 0, 48, 32};
    const DecodedImage want = imaging::ResampleReduced(reduced.View(), 48, 32, all, 5, 3);
    ASSERT_TRUE(want.pixels);
    for (int32_t bytesPerPixel : {3, 4}) {
        SCOPED_TRACE(bytesPerPixel);
        // A 9 x 7 canvas of 0xAB, the target 5 x 3 at (2, 1).
        const uint64_t stride = 9 * 4;
        std::vector<uint8_t> canvas(stride * 7, 0xAB);
        imaging::PixelTarget target{canvas.data() + stride + 2 * bytesPerPixel, 5, 3, stride, bytesPerPixel};
        ASSERT_TRUE(imaging::ResampleReducedInto(reduced.View(), 48, 32, all, target));
        for (int32_t y = 0; y < 7; ++y)
            for (int32_t x = 0; x < 9; ++x) {
                const uint8_t* px = &canvas[y * stride + x * bytesPerPixel];
                const bool inside = x >= 2 && x < 7 && y >= 1 && y < 4;
                for (int32_t k = 0; k < bytesPerPixel; ++k) {
                    const uint8_t expected =
                        !inside ? 0xAB : k == 3 ? 0xFF : Pixel(want, x - 2, y - 1)[k];
                    ASSERT_EQ(px[k], expected) << x << "," << y << " byte " << k;
                }
            }
    }
    imaging::PixelTarget odd{nullptr, 5, 3, 20, 3};
    EXPECT_FALSE(imaging::ResampleReducedInto(reduced.View(), 48, 32, all, odd));
    std::vector<uint8_t> small(20 * 3);
    odd.pixels = small.data();
    odd.bytesPerPixel = 2;
    EXPECT_FALSE(imaging::ResampleReducedInto(reduced.View(), 48, 32, all, odd));
    odd.bytesPerPixel = 4;
    odd.stride = 16;  // cannot hold 5 pixels of 4
    EXPECT_FALSE(imaging::ResampleReducedInto(reduced.View(), 48, 32, all, odd));
}

// The vector code must give the plain loops' bytes: widths around its
// 16-byte steps, odd and even numbers of rows per destination row, parts
// of the picture, DCT-reduced sources, and all-255 pixels for the largest
// sums.
struct ReductionCase {
    int32_t width, height;           // the source
    int32_t fullWidth, fullHeight;   // what it stands for
    Rect rect;                       // in full-size pixels
    int32_t toWidth, toHeight;
    bool asTheyCome = true;  // RowReduction takes it
};
const ReductionCase kReductionCases[] = {
    {1504, 1000, 3008, 2000, {0, 0, 3008, 2000}, 1024, 681},
    {2144, 1424, 4288, 2848, {0, 0, 4288, 2848}, 1024, 680},
    {376, 250, 3008, 2000, {0, 0, 3008, 2000}, 256, 170},
    {1128, 750, 3008, 2000, {0, 0, 3008, 2000}, 1024, 681},  // 3/8
    {1251, 836, 2001, 1337, {0, 0, 2001, 1337}, 1024, 684, false},  // 5/8: totals 10005 x 6685, past 32-bit sums
    {750, 1128, 2000, 3008, {2, 0, 1996, 3008}, 680, 1024},
    {1032, 688, 8256, 5504, {8, 4, 8240, 5496}, 256, 171},
    {1032, 688, 8256, 5504, {2, 0, 8253, 5504}, 1024, 682},  // a column total of 8253
    {17, 9, 17, 9, {0, 0, 17, 9}, 3, 2},
    {33, 31, 33, 31, {1, 2, 31, 28}, 16, 9},
    {5, 6, 5, 6, {0, 0, 5, 6}, 4, 5},
    {1, 40, 1, 40, {0, 0, 1, 40}, 1, 3},
    {64, 3, 64, 3, {0, 0, 64, 3}, 21, 1},
    {200, 150, 200, 150, {3, 5, 190, 140}, 64, 47},
    {6000, 30, 6000, 30, {0, 0, 6000, 30}, 7, 4},  // column weights beyond the 16-bit code's
    {257, 20, 257, 20, {0, 0, 257, 20}, 100, 7},   // the largest column total summed in 16 bits
    {258, 20, 258, 20, {0, 0, 258, 20}, 101, 7},   // one past it
};

TEST(ResampleReduced, VectorCodeGivesThePlainLoopsBytes) {
    for (const ReductionCase& c : kReductionCases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " to " << c.toWidth << "x" << c.toHeight);
        Picture source(c.width, c.height);
        for (int fill : {0, 255}) {
            uint32_t state = 12345;
            for (uint8_t& b : source.bytes) {
                state = state * 1103515245u + 12345u;
                b = fill ? uint8_t(fill) : uint8_t(state >> 24);
            }
            for (int32_t bytesPerPixel : {3, 4}) {
                const uint64_t stride = uint64_t(c.toWidth) * uint64_t(bytesPerPixel) + 5;
                std::vector<uint8_t> fast(stride * uint64_t(c.toHeight), 0xCD), plain = fast;
                const imaging::PixelTarget f{fast.data(), c.toWidth, c.toHeight, stride, bytesPerPixel};
                const imaging::PixelTarget p{plain.data(), c.toWidth, c.toHeight, stride, bytesPerPixel};
                ASSERT_TRUE(imaging::ResampleReducedInto(source.View(), c.fullWidth, c.fullHeight, c.rect, f));
                ASSERT_TRUE(imaging::ResampleReducedInto(source.View(), c.fullWidth, c.fullHeight, c.rect, p,
                                                         imaging::Kernel::Plain));
                ASSERT_EQ(fast, plain) << "fill " << fill << ", " << bytesPerPixel << " bytes per pixel";
            }
        }
    }
}

// Fed rows in bands as a decoder hands them, in one buffer it reuses, the
// reduction writes what the whole source gives, whatever the band's height;
// where the vector code cannot take a reduction, Start says so and writes
// nothing.
TEST(RowReduction, RowsAsTheyComeGiveTheWholeSourcesBytes) {
    for (const ReductionCase& c : kReductionCases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " to " << c.toWidth << "x" << c.toHeight);
        Picture source(c.width, c.height);
        uint32_t state = 777;
        for (uint8_t& b : source.bytes) {
            state = state * 1103515245u + 12345u;
            b = uint8_t(state >> 24);
        }
        for (int32_t bytesPerPixel : {3, 4}) {
            const uint64_t stride = uint64_t(c.toWidth) * uint64_t(bytesPerPixel) + 5;
            std::vector<uint8_t> whole(stride * uint64_t(c.toHeight), 0xCD);
            const imaging::PixelTarget w{whole.data(), c.toWidth, c.toHeight, stride, bytesPerPixel};
            ASSERT_TRUE(imaging::ResampleReducedInto(source.View(), c.fullWidth, c.fullHeight, c.rect, w));
            for (int32_t band : {16, 5, 1}) {
                std::vector<uint8_t> fed(whole.size(), 0xCD);
                const imaging::PixelTarget f{fed.data(), c.toWidth, c.toHeight, stride, bytesPerPixel};
                imaging::RowReduction reduction;
                const bool started = reduction.Start(c.width, c.height, c.fullWidth, c.fullHeight, c.rect, f);
                ASSERT_EQ(c.asTheyCome, started);
                if (!started) {
                    EXPECT_EQ(fed, std::vector<uint8_t>(whole.size(), 0xCD));
                    continue;
                }
                // The decoder's band, with its spare bytes after the last row.
                std::vector<uint8_t> rows(size_t(source.stride) * size_t(band) + 16, 0);
                for (int32_t y = 0; y < c.height; y += band) {
                    const int32_t count = std::min(band, c.height - y);
                    std::fill(rows.begin(), rows.end(), uint8_t(y));
                    std::memcpy(rows.data(), source.at(0, y), size_t(source.stride) * size_t(count));
                    reduction.Rows(rows.data(), source.stride, y, count);
                }
                EXPECT_TRUE(reduction.Done());
                ASSERT_EQ(fed, whole) << bytesPerPixel << " bytes per pixel, bands of " << band;
            }
        }
    }
}

}  // namespace
