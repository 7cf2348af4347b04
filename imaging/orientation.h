// The eight TIFF and EXIF orientations, read as the change that brings a
// stored picture upright. Every turn or mirror of a picture goes through
// here: the reader's orientation step, the viewer's quarter turns and the
// imaging component's transformed copies.
#pragma once
#include <cstdint>

#include "imaging/image.h"

namespace imaging {

// Orientation values, as the tag stores them.
enum Orientation : int {
    kUpright = 1,
    kMirrored = 2,            // left to right
    kHalfTurn = 3,
    kUpsideDown = 4,          // mirrored top to bottom
    kMainDiagonal = 5,        // mirrored along the main diagonal
    kQuarterClockwise = 6,
    kOtherDiagonal = 7,       // mirrored along the other diagonal
    kQuarterCounterClockwise = 8,
};

// One of the eight values. Any other value leaves a picture as it is.
inline bool IsOrientation(int orientation) { return orientation >= 1 && orientation <= 8; }

// Whether the value exchanges width and height (5 to 8).
inline bool SwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// Writes source as orientation shows it into dest, whose rows are destStride
// bytes apart and whose size is source's with the sides exchanged when
// SwapsSides. A pixel at column x, row y of a W x H source goes to
//   1 (x, y)      2 (W-1-x, y)      3 (W-1-x, H-1-y)  4 (x, H-1-y)
//   5 (y, x)      6 (H-1-y, x)      7 (H-1-y, W-1-x)  8 (y, W-1-x)
// and any other value copies it unchanged. Only pixel bytes are written:
// dest's row padding stays as it was.
void Orient(const BgrView& source, int orientation, uint8_t* dest, uint64_t destStride);

// A new picture of source as orientation shows it, rows padded with zero
// bytes; empty (no pixels) when its memory cannot be had.
DecodedImage Oriented(const BgrView& source, int orientation);

}  // namespace imaging
