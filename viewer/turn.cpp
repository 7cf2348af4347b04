/*
 * Hands the turn to imaging::Orient, giving each side a stride worked out from its own row width.
 */
#include "viewer/turn.h"

#include "imaging/image.h"
#include "imaging/orientation.h"

namespace viewer {

void TurnPixels(const uint8_t* source, int32_t width, int32_t height, Turn turn, uint8_t* dest) {
    // A negative side would become a huge stride once cast to uint64_t.
    if (width <= 0 || height <= 0) return;
    const imaging::BgrView from{source, width, height, imaging::RowStride(uint64_t(width), 3)};
    // The turned picture is height wide.
    imaging::Orient(from, turn == Turn::Clockwise ? imaging::kQuarterClockwise : imaging::kQuarterCounterClockwise,
                    dest, imaging::RowStride(uint64_t(height), 3));
}

}  // namespace viewer
