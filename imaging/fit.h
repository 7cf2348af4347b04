// Aspect-preserving fit of a picture into a box.
#pragma once
#include <cstdint>

#include "imaging/image.h"

namespace imaging {

// Largest rectangle of the source's proportions inside the box, centred; the
// odd spare pixel goes after the picture.
Rect FitInBox(int32_t sourceWidth, int32_t sourceHeight, int32_t boxWidth, int32_t boxHeight);

// libjpeg's DCT scales reduce by 1, 2, 4 or 8. The largest of them whose
// width x height picture still covers its fit into the box in each
// direction, for the box either way round (the picture may be turned after
// decoding), as shrink-on-load thumbnailers do: a reduced DCT pixel is
// already close to the area average of what it covers, and area averaging
// the rest of the way keeps the full-size result's look.
int32_t DctDenominatorFor(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight);

// The same rule over libjpeg's finer scales M/8 (M = 1..8): the smallest M
// whose picture still covers the fit either way round, 8 (the full size)
// when none does. Between two powers of two it leaves fewer pixels to
// decode and to average (3/8 of a 3008x2000 picture for a 1024 box, where
// the power-of-two rule takes 1/2).
int32_t DctEighthsFor(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight);

}  // namespace imaging
