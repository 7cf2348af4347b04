// Where the window opens: around the pointer, inside the work area.
#include <gtest/gtest.h>

#include <vector>

#include "viewer/layout.h"
#include "viewer/placement.h"

namespace {

using viewer::Point;
using viewer::ScreenRect;

TEST(WantedWindow, CentredOnThePointer) {
    const ScreenRect r = viewer::WantedWindow(Point{1000, 700});
    EXPECT_EQ(r.left, 720);
    EXPECT_EQ(r.top, 405);
    EXPECT_EQ(r.right, 1280);
    EXPECT_EQ(r.bottom, 996);
}

struct PlaceCase {
    const char* what;
    Point pointer;
    ScreenRect work;
    int32_t left, top;
};

class Placement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Placement, InsideWorkArea) {
    const PlaceCase& c = GetParam();
    const ScreenRect r = viewer::clampToWorkArea(viewer::WantedWindow(c.pointer), c.work);
    EXPECT_EQ(r.left, c.left) << c.what;
    EXPECT_EQ(r.top, c.top) << c.what;
    // The size never changes.
    EXPECT_EQ(r.right - r.left, 560) << c.what;
    EXPECT_EQ(r.bottom - r.top, 591) << c.what;
}

constexpr ScreenRect kScreen{0, 0, 1920, 1080};
// A task bar on the left and one at the top of a second monitor that lies
// left of the first.
constexpr ScreenRect kLeftBar{60, 0, 1920, 1080};
constexpr ScreenRect kSecond{-1280, 40, 0, 1024};

INSTANTIATE_TEST_SUITE_P(
    Cases, Placement,
    ::testing::Values(PlaceCase{"middle", {960, 540}, kScreen, 680, 245},
                      PlaceCase{"top-left corner", {3, 3}, kScreen, 0, 0},
                      PlaceCase{"top-right corner", {1917, 3}, kScreen, 1360, 0},
                      PlaceCase{"bottom-left corner", {3, 1077}, kScreen, 0, 489},
                      PlaceCase{"bottom-right corner", {1917, 1077}, kScreen, 1360, 489},
                      // Exactly fitting at the edges: no move.
                      PlaceCase{"touching left and top", {280, 295}, kScreen, 0, 0},
                      PlaceCase{"touching right and bottom", {1640, 784}, kScreen, 1360, 489},
                      PlaceCase{"beside a task bar", {100, 540}, kLeftBar, 60, 245},
                      PlaceCase{"second monitor", {-1270, 50}, kSecond, -1280, 40},
                      PlaceCase{"second monitor, right edge", {-2, 1020}, kSecond, -560, 433},
                      // Larger than the work area: on its left and top edges.
                      PlaceCase{"small work area", {300, 200}, ScreenRect{10, 20, 500, 400}, 10, 20},
                      PlaceCase{"small work area, far corner", {900, 900}, ScreenRect{10, 20, 500, 400}, 10, 20}));

// The layout at a DPI: every size scaled from 96 and rounded to the nearest
// pixel; at 96 the fixed numbers themselves.
TEST(LayoutAt, ScaledFrom96) {
    struct Case {
        uint32_t dpi;
        viewer::ScaledLayout want;
    } cases[] = {
        {96, {512, 560, 591, 280, 295, 24, 22, 22}},
        {144, {768, 840, 887, 420, 443, 36, 33, 33}},
        {120, {640, 700, 739, 350, 369, 30, 28, 28}},
        {192, {1024, 1120, 1182, 560, 590, 48, 44, 44}},
        {0, {512, 560, 591, 280, 295, 24, 22, 22}},       // no DPI: as at 96
        {100000, {512, 560, 591, 280, 295, 24, 22, 22}},
    };
    for (const Case& c : cases) {
        const viewer::ScaledLayout l = viewer::LayoutAt(c.dpi);
        const viewer::ScaledLayout& w = c.want;
        EXPECT_EQ(std::vector<int32_t>({l.canvasSize, l.windowWidth, l.windowHeight, l.leftOfPointer, l.abovePointer,
                                        l.buttonWidth, l.buttonHeight, l.buttonRowFromBottom}),
                  std::vector<int32_t>({w.canvasSize, w.windowWidth, w.windowHeight, w.leftOfPointer, w.abovePointer,
                                        w.buttonWidth, w.buttonHeight, w.buttonRowFromBottom}))
            << c.dpi;
    }
    // At 150 % the window still opens centred on the pointer, one pixel more below.
    const ScreenRect r = viewer::WantedWindow(Point{1000, 700}, viewer::LayoutAt(144));
    EXPECT_EQ(r.left, 580);
    EXPECT_EQ(r.top, 257);
    EXPECT_EQ(r.right - r.left, 840);
    EXPECT_EQ(r.bottom - 700, 444);
}

}  // namespace
