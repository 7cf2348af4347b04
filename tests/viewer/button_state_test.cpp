// The rotate buttons' states: rest, hover and pressed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/button_state.h"

namespace {

using viewer::ButtonImage;
using viewer::ButtonState;

// One step of the pointer or the mouse button, and what must follow.
struct Step {
    enum Kind { Move, Down, Up } kind;
    int32_t x = 0, y = 0;
    bool redraw = false;  // the image changed (for Up: and the command is due)
    ButtonImage image = ButtonImage::Normal;
};

struct Story {
    const char* what;
    std::vector<Step> steps;
};

Step Move(int32_t x, int32_t y, bool redraw, ButtonImage image) { return Step{Step::Move, x, y, redraw, image}; }
Step Down(bool redraw, ButtonImage image) { return Step{Step::Down, 0, 0, redraw, image}; }
Step Up(bool command, ButtonImage image) { return Step{Step::Up, 0, 0, command, image}; }

class Button : public ::testing::TestWithParam<Story> {};

// A button at (100, 200), 24 by 22: its hit area runs to (124, 222), both included.
TEST_P(Button, Story) {
    ButtonState b(100, 200, 24, 22);
    int n = 0;
    for (const Step& s : GetParam().steps) {
        bool result = false;
        switch (s.kind) {
            case Step::Move: result = b.MouseMove(s.x, s.y); break;
            case Step::Down: result = b.ButtonDown(); break;
            case Step::Up: result = b.ButtonUp(); break;
        }
        const std::string where = std::string(GetParam().what) + ", step " + std::to_string(n++);
        EXPECT_EQ(result, s.redraw) << where;
        EXPECT_EQ(b.Image(), s.image) << where;
        EXPECT_TRUE(!b.pressed || b.hover) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Button,
    ::testing::Values(
        Story{"click", {Move(110, 210, true, ButtonImage::Hover), Down(true, ButtonImage::Pressed),
                        Up(true, ButtonImage::Hover)}},
        Story{"moves inside draw nothing new",
              {Move(100, 200, true, ButtonImage::Hover), Move(124, 222, false, ButtonImage::Hover),
               Move(125, 222, true, ButtonImage::Normal), Move(130, 250, false, ButtonImage::Normal)}},
        Story{"hit area includes right and bottom", {Move(124, 222, true, ButtonImage::Hover)}},
        Story{"just outside", {Move(99, 210, false, ButtonImage::Normal), Move(110, 223, false, ButtonImage::Normal)}},
        Story{"down away from the button does nothing",
              {Down(false, ButtonImage::Normal), Move(110, 210, true, ButtonImage::Hover), Up(false, ButtonImage::Hover)}},
        Story{"leaving while pressed: rest, and no command",
              {Move(110, 210, true, ButtonImage::Hover), Down(true, ButtonImage::Pressed),
               Move(300, 300, true, ButtonImage::Normal), Up(false, ButtonImage::Normal)}},
        Story{"coming back after leaving is not pressed again",
              {Move(110, 210, true, ButtonImage::Hover), Down(true, ButtonImage::Pressed),
               Move(300, 300, true, ButtonImage::Normal), Move(110, 210, true, ButtonImage::Hover),
               Up(false, ButtonImage::Hover)}},
        Story{"a second up sends nothing",
              {Move(110, 210, true, ButtonImage::Hover), Down(true, ButtonImage::Pressed),
               Up(true, ButtonImage::Hover), Up(false, ButtonImage::Hover)}}));

// Where the two buttons meet they share one column: a click there presses
// and releases both.
TEST(ButtonPair, SharedColumnPressesBoth) {
    ButtonState right(248, 531, 24, 22);
    ButtonState left(272, 531, 24, 22);
    EXPECT_TRUE(right.MouseMove(272, 540));
    EXPECT_TRUE(left.MouseMove(272, 540));
    EXPECT_TRUE(right.ButtonDown());
    EXPECT_TRUE(left.ButtonDown());
    EXPECT_TRUE(right.ButtonUp());
    EXPECT_TRUE(left.ButtonUp());
    // One column to the left belongs to the rotate-right button alone.
    EXPECT_FALSE(right.MouseMove(271, 540));
    EXPECT_TRUE(left.MouseMove(271, 540));
    EXPECT_EQ(left.Image(), ButtonImage::Normal);
}

}  // namespace
