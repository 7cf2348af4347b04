// The aspect-preserving fit of a picture into a box.
#include <gtest/gtest.h>

#include "imaging/fit.h"

namespace {

struct FitCase {
    int32_t sw, sh, bw, bh;
    int32_t x, y, w, h;
};

class Fit : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fit, Box) {
    const FitCase& c = GetParam();
    imaging::Rect r = imaging::FitInBox(c.sw, c.sh, c.bw, c.bh);
    EXPECT_EQ(r.x, c.x);
    EXPECT_EQ(r.y, c.y);
    EXPECT_EQ(r.width, c.w);
    EXPECT_EQ(r.height, c.h);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Fit,
    ::testing::Values(FitCase{3008, 2000, 96, 96, 0, 16, 96, 63},
                      FitCase{2000, 3008, 120, 96, 28, 0, 63, 96},
                      // Exactly the box's proportion fills it.
                      FitCase{300, 200, 150, 100, 0, 0, 150, 100},
                      FitCase{160, 120, 32, 32, 0, 4, 32, 24},
                      // A fitted width of 0 stays 0.
                      FitCase{1, 1000, 100, 100, 50, 0, 0, 100},
                      // Odd spare space: the extra pixel lies after the picture.
                      FitCase{100, 50, 101, 101, 0, 25, 101, 50},
                      FitCase{50, 100, 101, 101, 25, 0, 50, 101},
                      // Enlarging works the same way.
                      FitCase{160, 120, 1024, 1024, 0, 128, 1024, 768},
                      // The largest sides the callers pass.
                      FitCase{65535, 1, 32767, 32767, 0, 16383, 32767, 0},
                      FitCase{65535, 65534, 32767, 32767, 0, 0, 32767, 32766}));

TEST(FitDegenerate, NoSourceDoesNotDivideByZero) {
    for (auto s : {std::pair<int32_t, int32_t>{0, 0}, {0, 100}, {100, 0}}) {
        imaging::Rect r = imaging::FitInBox(s.first, s.second, 96, 96);
        EXPECT_EQ(r.width * r.height, 0) << s.first << "x" << s.second;
    }
}

}  // namespace
