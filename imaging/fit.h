// Aspect-preserving fit of a picture into a box.
#pragma once
#include <cstdint>

namespace imaging {

struct FitResult {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Largest rectangle of the source's proportions inside the box, centred; the
// odd spare pixel goes after the picture.
FitResult FitInBox(int32_t sourceWidth, int32_t sourceHeight, int32_t boxWidth, int32_t boxHeight);

}  // namespace imaging
