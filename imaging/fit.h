// Aspect-preserving fit of a picture into a box.
#pragma once
#include <cstdint>

#include "imaging/image.h"

namespace imaging {

// Largest rectangle of the source's proportions inside the box, centred; the
// odd spare pixel goes after the picture.
Rect FitInBox(int32_t sourceWidth, int32_t sourceHeight, int32_t boxWidth, int32_t boxHeight);

}  // namespace imaging
