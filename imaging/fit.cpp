#include "imaging/fit.h"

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

}  // namespace imaging
