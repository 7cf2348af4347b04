// Glimpser's keys: a viewer people open by a verb closes with Escape and
// turns with the arrow keys, as its buttons do.
#pragma once
#include <cstdint>

namespace viewer {

enum class KeyAction { None, Close, TurnClockwise, TurnCounterClockwise };

// Virtual-key codes of the keys the window answers.
enum : uint32_t { kKeyEscape = 0x1B, kKeyLeft = 0x25, kKeyRight = 0x27 };

// Escape closes (as a click on the picture does), Right turns clockwise and
// Left counter-clockwise; every other key does nothing.
KeyAction ActionForKey(uint32_t virtualKey);

}  // namespace viewer
