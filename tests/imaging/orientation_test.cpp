// The eight orientations over views and buffers laid out as callers have
// them: a part of a larger picture in, a buffer with padding of its own out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "imaging/orientation.h"

namespace {

struct Case {
    int orientation;
    const char* shown;  // rows top-down, split by '/'
};

class Orient : public ::testing::TestWithParam<Case> {};

// The stored picture
//     a b c
//     d e f
// sits at column 1, row 1 of a 5 x 4 picture of 'x' pixels; every byte of a
// pixel holds its letter.
TEST_P(Orient, MovesEachPixelOfAPartIntoAPaddedBuffer) {
    const Case c = GetParam();
    const uint64_t sourceStride = imaging::RowStride(5, 3);
    std::vector<uint8_t> big(sourceStride * 4, 'x');
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int b = 0; b < 3; ++b) big[(1 + y) * sourceStride + (1 + x) * 3 + b] = uint8_t('a' + y * 3 + x);
    const imaging::BgrView part{big.data() + sourceStride + 3, 3, 2, sourceStride};

    const bool swap = imaging::SwapsSides(c.orientation);
    const int w = swap ? 2 : 3, h = swap ? 3 : 2;
    const uint64_t stride = uint64_t(w) * 3 + 5;  // five bytes of padding a row
    std::vector<uint8_t> out(stride * uint64_t(h), '#');
    imaging::Orient(part, c.orientation, out.data(), stride);

    std::string rows;
    for (int y = 0; y < h; ++y) {
        if (y) rows += '/';
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &out[y * stride + x * 3];
            rows += p[0] == p[1] && p[1] == p[2] ? char(p[0]) : '?';
        }
        for (uint64_t i = uint64_t(w) * 3; i < stride; ++i) EXPECT_EQ('#', out[y * stride + i]) << "padding";
    }
    EXPECT_EQ(c.shown, rows);

    // The owning form: the same pixels, zero padding.
    const imaging::DecodedImage made = imaging::Oriented(part, c.orientation);
    ASSERT_TRUE(made);
    ASSERT_EQ(w, made.width);
    ASSERT_EQ(h, made.height);
    for (int y = 0; y < h; ++y) {
        EXPECT_EQ(0, std::memcmp(&made.pixels[y * made.Stride()], &out[y * stride], size_t(w) * 3)) << y;
        for (uint64_t i = uint64_t(w) * 3; i < made.Stride(); ++i) EXPECT_EQ(0, made.pixels[y * made.Stride() + i]);
    }
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.orientation; }

INSTANTIATE_TEST_SUITE_P(AllValues, Orient,
                         ::testing::Values(Case{1, "abc/def"}, Case{2, "cba/fed"}, Case{3, "fed/cba"},
                                           Case{4, "def/abc"}, Case{5, "ad/be/cf"}, Case{6, "da/eb/fc"},
                                           Case{7, "fc/eb/da"}, Case{8, "cf/be/ad"}, Case{0, "abc/def"},
                                           Case{9, "abc/def"}));

}  // namespace
