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

}  // namespace imaging
