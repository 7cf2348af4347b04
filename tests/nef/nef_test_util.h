// What the NEF reader tests share: streams over bytes and loading (with the
// limits tests: tests/support), pixel checks.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixtures/fixtures.h"
#include "nef/limits.h"
#include "nef/preview.h"
#include "nef/preview_internal.h"
#include "nef/stream.h"
#include "nef/tiff.h"
#include "nef/tiff_internal.h"
#include "support/case_names.h"
#include "support/reading.h"

namespace nef_test {

using fixtures::ByteOrder;
using fixtures::Bytes;
using fixtures::Rgb;
using testsupport::Load;  // through a real file, as the shell and the viewer call it
using testsupport::Loaded;
using testsupport::MemStream;
using testsupport::OrderName;

inline Bytes ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file under folder, in a fixed order.
inline std::vector<std::filesystem::path> FilesUnder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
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
