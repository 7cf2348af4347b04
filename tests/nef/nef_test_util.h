// What the NEF reader tests share: streams over bytes, loading, pixel checks.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "fixtures/fixtures.h"
#include "nef/limits.h"
#include "nef/preview.h"
#include "nef/stream.h"
#include "nef/tiff.h"

// Case tables print by their name instead of their bytes.
#define PM_PRINT_BY_NAME(Case) \
    inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

namespace nef_test {

using fixtures::ByteOrder;
using fixtures::Bytes;
using fixtures::Rgb;

inline const char* OrderName(ByteOrder o) { return o == ByteOrder::Big ? "MM" : "II"; }

// A stream over bytes, without a file name.
class MemStream : public pmstd::ifstream {
public:
    explicit MemStream(const Bytes& bytes) : pmstd::ifstream(fixtures::OpenBytes(bytes)) {}
};

struct Loaded {
    bool ok = false;
    nef::LoadFailure failure = nef::LoadFailure::None;
    imaging::DecodedImage image;
    nef::CropRect crop{-7, -7, -7, -7};  // what LoadPreview must not touch on failure
};

// LoadPreview through a real file, as the shell and the viewer call it.
inline Loaded Load(const Bytes& file, bool smallFirst) {
    fixtures::TempFile tmp(file);
    Loaded l;
    l.image.width = -5;
    l.image.height = -6;
    l.failure = nef::LoadPreviewWhy(tmp.c_str(), smallFirst, l.image, l.crop);
    l.ok = l.failure == nef::LoadFailure::None;
    return l;
}

inline Rgb PixelAt(const imaging::DecodedImage& img, int x, int y) {
    const uint8_t* p = img.pixels.get() + uint64_t(y) * img.Stride() + uint64_t(x) * 3;
    return Rgb{p[2], p[1], p[0]};
}

inline bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::string Describe(Rgb c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// Checks the colours at the centres of the four quadrants of a decoded
// picture: top left, top right, bottom left, bottom right.
inline void ExpectQuadrants(const imaging::DecodedImage& img, fixtures::Quadrant tl, fixtures::Quadrant tr,
                            fixtures::Quadrant bl, fixtures::Quadrant br, int tolerance) {
    ASSERT_TRUE(img.pixels);
    const int xs[2] = {img.width / 4, img.width * 3 / 4};
    const int ys[2] = {img.height / 4, img.height * 3 / 4};
    const fixtures::Quadrant want[4] = {tl, tr, bl, br};
    for (int i = 0; i < 4; ++i) {
        Rgb got = PixelAt(img, xs[i % 2], ys[i / 2]);
        Rgb exp = fixtures::QuadrantColour(want[i]);
        EXPECT_TRUE(Near(got, exp, tolerance))
            << "quadrant " << i << " at " << xs[i % 2] << "," << ys[i / 2] << ": got " << Describe(got)
            << " want " << Describe(exp);
    }
}

// The upright pattern, and the pattern turned a quarter turn clockwise.
inline void ExpectUpright(const imaging::DecodedImage& img, int tolerance) {
    using Q = fixtures::Quadrant;
    ExpectQuadrants(img, Q::TopLeft, Q::TopRight, Q::BottomLeft, Q::BottomRight, tolerance);
}
inline void ExpectTurnedClockwise(const imaging::DecodedImage& img, int tolerance) {
    using Q = fixtures::Quadrant;
    ExpectQuadrants(img, Q::BottomLeft, Q::TopLeft, Q::BottomRight, Q::TopRight, tolerance);
}
inline void ExpectHalfTurn(const imaging::DecodedImage& img, int tolerance) {
    using Q = fixtures::Quadrant;
    ExpectQuadrants(img, Q::BottomRight, Q::BottomLeft, Q::TopRight, Q::TopLeft, tolerance);
}

inline void ExpectCrop(const nef::CropRect& c, int32_t l, int32_t t, int32_t r, int32_t b) {
    EXPECT_EQ(c.left, l);
    EXPECT_EQ(c.top, t);
    EXPECT_EQ(c.right, r);
    EXPECT_EQ(c.bottom, b);
}

}  // namespace nef_test
