// The quarter turn of a 24-bit picture, pixel by pixel.
#pragma once
#include <cstdint>

namespace viewer {

enum class Turn { Clockwise, CounterClockwise };

// Moves every pixel of source (width by height, top-down rows of 3-byte
// pixels padded to 4 bytes) into dest (height by width, same row layout),
// colours unchanged. Clockwise: (x, y) goes to (height - 1 - y, x);
// counter-clockwise: (x, y) goes to (y, width - 1 - x). dest's padding is
// left as it was.
void TurnPixels(const uint8_t* source, int32_t width, int32_t height, Turn turn, uint8_t* dest);

}  // namespace viewer
