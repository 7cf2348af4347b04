// The viewer's quarter turns of a 24-bit picture: orientations 6 and 8 of
// imaging/orientation.h.
#pragma once
#include <cstdint>

namespace viewer {

enum class Turn { Clockwise, CounterClockwise };

// Moves every pixel of source (width by height, top-down rows of 3-byte
// pixels padded to 4 bytes) into dest (height by width, same row layout),
// colours unchanged: clockwise takes (x, y) to (height - 1 - y, x),
// counter-clockwise to (y, width - 1 - x). dest's padding is left as it was.
void TurnPixels(const uint8_t* source, int32_t width, int32_t height, Turn turn, uint8_t* dest);

}  // namespace viewer
