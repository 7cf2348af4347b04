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

namespace {

// The picture's fit into the box either way round: the size a reduced
// decode must reach in each direction.
struct Cover {
    int64_t width;
    int64_t height;
};

Cover CoverFor(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight) {
    const Rect a = FitInBox(width, height, boxWidth, boxHeight);
    const Rect b = FitInBox(width, height, boxHeight, boxWidth);
    return {std::max(a.width, b.width), std::max(a.height, b.height)};
}

// Whether libjpeg's picture at scale num/den covers need; libjpeg rounds a
// reduced side up.
bool Covers(int32_t width, int32_t height, const Cover& need, int64_t num, int64_t den) {
    return (int64_t(width) * num + den - 1) / den >= need.width && (int64_t(height) * num + den - 1) / den >= need.height;
}

bool Usable(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight) {
    return width > 0 && height > 0 && boxWidth > 0 && boxHeight > 0;
}

}  // namespace

int32_t DctDenominatorFor(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight) {
    if (!Usable(width, height, boxWidth, boxHeight)) return 1;
    const Cover need = CoverFor(width, height, boxWidth, boxHeight);
    int32_t d = 8;
    while (d > 1 && !Covers(width, height, need, 1, d)) d /= 2;
    return d;
}

int32_t DctEighthsFor(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight) {
    if (!Usable(width, height, boxWidth, boxHeight)) return 8;
    const Cover need = CoverFor(width, height, boxWidth, boxHeight);
    int32_t m = 1;
    while (m < 8 && !Covers(width, height, need, m, 8)) ++m;
    return m;
}

}  // namespace imaging
