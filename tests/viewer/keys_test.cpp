// The keys Glimpser answers.
#include <gtest/gtest.h>

#include "viewer/keys.h"

namespace {

using viewer::KeyAction;

// Keys are Windows virtual-key codes: 0x1B is Escape, 0x25 the left arrow, 0x27 the right.
TEST(Keys, EscapeClosesArrowsTurn) {
    const struct {
        uint32_t key;
        KeyAction action;
    } cases[] = {
        {0x1B, KeyAction::Close},
        {0x27, KeyAction::TurnClockwise},
        {0x25, KeyAction::TurnCounterClockwise},
        {0x26, KeyAction::None},  // up
        {0x28, KeyAction::None},  // down
        {0x0D, KeyAction::None},  // return
        {'Q', KeyAction::None},
        {0, KeyAction::None},
    };
    // The key is printed on failure, as a decimal number: 39 means the right arrow.
    for (const auto& c : cases) EXPECT_EQ(c.action, viewer::ActionForKey(c.key)) << c.key;
}

}  // namespace
