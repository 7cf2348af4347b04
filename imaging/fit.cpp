#include "imaging/fit.h"

#include <algorithm>

#include <cstdint>

namespace imaging {

Rect FitInBox(int32_t sw, int32_t sh, int32_t bw, int32_t bh) {
    Rect r{0, 0, bw, bh};
    // Without a positive source there is no proportion to keep.
    if (sw <= 0 || sh <= 0) return Rect{};
    // Products in 64 bits: the same numbers as 32-bit arithmetic wherever
    // that does not overflow, and no overflow for larger sources.
    const int64_t w = sw, h = sh;
    if (w * bh > h * bw) {
        r.height = int32_t(h * bw / w);
        r.y = (bh - r.height) / 2;
    } else {
        r.width = int32_t(w * bh / h);
        r.x = (bw - r.width) / 2;
    }
    return r;
}

int32_t DctDenominatorFor(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight) {
    if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0) return 1;
    const Rect a = FitInBox(width, height, boxWidth, boxHeight);
    const Rect b = FitInBox(width, height, boxHeight, boxWidth);
    const int64_t needW = std::max(a.width, b.width);
    const int64_t needH = std::max(a.height, b.height);
    int32_t d = 8;
    // libjpeg rounds a reduced side up.
    while (d > 1 && ((int64_t(width) + d - 1) / d < needW || (int64_t(height) + d - 1) / d < needH)) d /= 2;
    return d;
}

}  // namespace imaging
