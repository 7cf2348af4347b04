#include "imaging/orientation.h"

#include <cstring>

namespace imaging {

namespace {

// Where source pixel (x, y) lands in dest, as a byte offset:
// start + x * perColumn + y * perRow. Steps go backwards for the mirrored
// directions, so each orientation is one line of numbers.
struct Placement {
    int64_t start;
    int64_t perColumn;
    int64_t perRow;
};

Placement PlacementOf(int orientation, int64_t w, int64_t h, int64_t stride) {
    const int64_t lastColumn = (w - 1) * 3, lastRow = (h - 1) * stride;  // of dest, in its W x H form
    const int64_t lastTurnedColumn = (h - 1) * 3, lastTurnedRow = (w - 1) * stride;  // in its H x W form
    switch (orientation) {
        case kMirrored: return {lastColumn, -3, stride};
        case kHalfTurn: return {lastRow + lastColumn, -3, -stride};
        case kUpsideDown: return {lastRow, 3, -stride};
        case kMainDiagonal: return {0, stride, 3};
        case kQuarterClockwise: return {lastTurnedColumn, stride, -3};
        case kOtherDiagonal: return {lastTurnedRow + lastTurnedColumn, -stride, -3};
        case kQuarterCounterClockwise: return {lastTurnedRow, -stride, 3};
        default: return {0, 3, stride};
    }
}

}  // namespace

void Orient(const BgrView& source, int orientation, uint8_t* dest, uint64_t destStride) {
    if (source.width <= 0 || source.height <= 0) return;
    const int64_t w = source.width, h = source.height;
    if (orientation == kUpright || !IsOrientation(orientation)) {
        for (int64_t y = 0; y < h; ++y)
            std::memcpy(dest + uint64_t(y) * destStride, source.pixels + uint64_t(y) * source.stride, size_t(w) * 3);
        return;
    }
    const Placement p = PlacementOf(orientation, w, h, int64_t(destStride));
    for (int64_t y = 0; y < h; ++y) {
        const uint8_t* from = source.pixels + uint64_t(y) * source.stride;
        int64_t at = p.start + y * p.perRow;
        for (int64_t x = 0; x < w; ++x, from += 3, at += p.perColumn) {
            uint8_t* to = dest + at;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
}

DecodedImage Oriented(const BgrView& source, int orientation) {
    DecodedImage out;
    const bool swap = SwapsSides(orientation);
    out.width = swap ? source.height : source.width;
    out.height = swap ? source.width : source.height;
    const uint64_t bytes = out.Stride() * uint64_t(out.height);
    out.pixels.reset(static_cast<uint8_t*>(std::calloc(bytes ? size_t(bytes) : 1, 1)));
    if (!out.pixels) return DecodedImage();
    Orient(source, orientation, out.pixels.get(), out.Stride());
    return out;
}

}  // namespace imaging
