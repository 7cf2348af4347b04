// Frame, picture and canvas positions, and the buttons' first place.
#include <gtest/gtest.h>

#include "imaging/fit.h"
#include "viewer/canvas_geometry.h"
#include "viewer/layout.h"

namespace {

using viewer::Point;

// A source part fitted into the 510 by 510 box: where its frame lies on the
// 512 by 512 canvas and where the picture goes inside it.
struct FrameCase {
    int32_t sourceWidth, sourceHeight;
    int32_t frameLeft, frameTop, frameRight, frameBottom;  // frame line, inclusive
    int32_t x, y, w, h;                                    // picture
};

class Frame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(Frame, OnTheCanvas) {
    const FrameCase& c = GetParam();
    const imaging::Rect fit = imaging::FitInBox(c.sourceWidth, c.sourceHeight, viewer::Layout::pictureBox,
                                                     viewer::Layout::pictureBox);
    const viewer::PictureFrame f = viewer::FrameAround(fit);
    EXPECT_EQ(f.corners[0].x, c.frameLeft);
    EXPECT_EQ(f.corners[0].y, c.frameTop);
    EXPECT_EQ(f.corners[1].x, c.frameLeft);
    EXPECT_EQ(f.corners[1].y, c.frameBottom);
    EXPECT_EQ(f.corners[2].x, c.frameRight);
    EXPECT_EQ(f.corners[2].y, c.frameBottom);
    EXPECT_EQ(f.corners[3].x, c.frameRight);
    EXPECT_EQ(f.corners[3].y, c.frameTop);
    EXPECT_EQ(f.corners[4].x, c.frameLeft);
    EXPECT_EQ(f.corners[4].y, c.frameTop);
    EXPECT_EQ(f.picture.x, c.x);
    EXPECT_EQ(f.picture.y, c.y);
    EXPECT_EQ(f.picture.width, c.w);
    EXPECT_EQ(f.picture.height, c.h);
    // Frame and picture stay on the canvas.
    EXPECT_GE(c.frameLeft, 0);
    EXPECT_GE(c.frameTop, 0);
    EXPECT_LT(c.frameRight, viewer::Layout::canvasSize);
    EXPECT_LT(c.frameBottom, viewer::Layout::canvasSize);
}

INSTANTIATE_TEST_SUITE_P(Cases, Frame,
                         ::testing::Values(FrameCase{3000, 2000, 0, 85, 511, 426, 1, 86, 510, 340},
                                           FrameCase{2000, 3000, 85, 0, 426, 511, 86, 1, 340, 510},
                                           // Enlarged, the height rounded down.
                                           FrameCase{160, 120, 0, 64, 511, 447, 1, 65, 510, 382},
                                           // Square: the whole canvas.
                                           FrameCase{700, 700, 0, 0, 511, 511, 1, 1, 510, 510}));

struct OriginCase {
    int32_t width, height;
    int32_t x, y;
};

class Origin : public ::testing::TestWithParam<OriginCase> {};

TEST_P(Origin, CentredTowardZero) {
    const OriginCase& c = GetParam();
    const Point o = viewer::CanvasOrigin(c.width, c.height);
    EXPECT_EQ(o.x, c.x);
    EXPECT_EQ(o.y, c.y);
}

INSTANTIATE_TEST_SUITE_P(Cases, Origin,
                         ::testing::Values(OriginCase{544, 553, 16, 20}, OriginCase{512, 512, 0, 0},
                                           OriginCase{513, 515, 0, 1},
                                           // Smaller than the canvas: rounded toward zero, not down.
                                           OriginCase{509, 300, -1, -106}, OriginCase{100, 0, -206, -256}));

struct HitCase {
    Point p;
    bool inside;
};

class Square : public ::testing::TestWithParam<HitCase> {};

// Client area 544 by 553: the canvas square runs from (16, 20) to (528, 532), both included.
TEST_P(Square, BoundsIncluded) {
    const HitCase& c = GetParam();
    EXPECT_EQ(viewer::InCanvasSquare(c.p, 544, 553), c.inside) << c.p.x << "," << c.p.y;
}

INSTANTIATE_TEST_SUITE_P(Cases, Square,
                         ::testing::Values(HitCase{{16, 20}, true}, HitCase{{528, 532}, true},
                                           HitCase{{272, 276}, true}, HitCase{{15, 20}, false},
                                           HitCase{{16, 19}, false}, HitCase{{529, 532}, false},
                                           HitCase{{528, 533}, false}, HitCase{{5, 5}, false}));

TEST(Buttons, TouchAtTheCentreAboveTheBottom) {
    const viewer::ButtonPlaces b = viewer::PlaceButtons(544, 553);
    EXPECT_EQ(b.rotateRight.x, 248);
    EXPECT_EQ(b.rotateLeft.x, 272);
    EXPECT_EQ(b.rotateRight.y, 531);
    EXPECT_EQ(b.rotateLeft.y, 531);
    // An odd width: the division rounds toward zero.
    const viewer::ButtonPlaces odd = viewer::PlaceButtons(545, 100);
    EXPECT_EQ(odd.rotateRight.x, 248);
    EXPECT_EQ(odd.rotateLeft.x, 272);
    EXPECT_EQ(odd.rotateLeft.y, 78);
}

}  // namespace
