/*
 * Rotates by copying each pixel to its computed place, so source and dest must not overlap.
 */
#include "viewer/turn.h"

#include "imaging/image.h"

namespace viewer {

void TurnPixels(const uint8_t* source, int32_t width, int32_t height, Turn turn, uint8_t* dest) {
    if (width <= 0 || height <= 0) return;
    // The strides differ: a 3 by 2 picture has 12-byte source rows and 8-byte turned rows.
    const uint64_t sourceStride = imaging::RowStride(uint64_t(width), 3);
    const uint64_t destStride = imaging::RowStride(uint64_t(height), 3);  // the turned picture is height wide
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = source + uint64_t(y) * sourceStride;
        for (int32_t x = 0; x < width; ++x) {
            // In that picture, clockwise sends (0, 0) to (1, 0), the top-right corner.
            const int32_t toX = turn == Turn::Clockwise ? height - 1 - y : y;
            const int32_t toY = turn == Turn::Clockwise ? x : width - 1 - x;
            uint8_t* to = dest + uint64_t(toY) * destStride + uint64_t(toX) * 3;
            const uint8_t* from = row + uint64_t(x) * 3;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
}

}  // namespace viewer
