// The pixel mapping of a quarter turn.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/image.h"
#include "viewer/turn.h"

namespace {

using viewer::Turn;

// A picture whose every pixel is unique: blue x, green y, red a row marker.
struct Picture {
    int32_t width, height;
    std::vector<uint8_t> bytes;

    Picture(int32_t w, int32_t h, uint8_t padding = 0)
        : width(w), height(h), bytes(imaging::RowStride(uint64_t(w), 3) * uint64_t(h), padding) {}
    uint8_t* At(int32_t x, int32_t y) { return &bytes[imaging::RowStride(uint64_t(width), 3) * y + 3 * x]; }
    static Picture Numbered(int32_t w, int32_t h) {
        Picture p(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint8_t* px = p.At(x, y);
                px[0] = uint8_t(x);
                px[1] = uint8_t(y);
                px[2] = uint8_t(0x80 | (x + y));
            }
        return p;
    }
};

Picture Turned(Picture& from, Turn turn, uint8_t padding = 0) {
    Picture to(from.height, from.width, padding);
    viewer::TurnPixels(from.bytes.data(), from.width, from.height, turn, to.bytes.data());
    return to;
}

struct TurnCase {
    Turn turn;
    int32_t x, y;    // in the source
    int32_t tx, ty;  // where it lands
};

class Mapping : public ::testing::TestWithParam<TurnCase> {};

// A 5 by 3 picture (rows of 15 bytes padded to 16) into 3 by 5 (rows of 9 padded to 12).
TEST_P(Mapping, PixelLands) {
    const TurnCase& c = GetParam();
    Picture source = Picture::Numbered(5, 3);
    Picture turned = Turned(source, c.turn);
    const uint8_t* from = source.At(c.x, c.y);
    const uint8_t* to = turned.At(c.tx, c.ty);
    EXPECT_EQ(to[0], from[0]);
    EXPECT_EQ(to[1], from[1]);
    EXPECT_EQ(to[2], from[2]);
}

INSTANTIATE_TEST_SUITE_P(Cases, Mapping,
                         ::testing::Values(
                             // Clockwise: (x, y) to (H - 1 - y, x); the top-left corner goes top-right.
                             TurnCase{Turn::Clockwise, 0, 0, 2, 0}, TurnCase{Turn::Clockwise, 4, 0, 2, 4},
                             TurnCase{Turn::Clockwise, 0, 2, 0, 0}, TurnCase{Turn::Clockwise, 4, 2, 0, 4},
                             TurnCase{Turn::Clockwise, 1, 1, 1, 1},
                             // Counter-clockwise: (x, y) to (y, W - 1 - x); top-left goes bottom-left.
                             TurnCase{Turn::CounterClockwise, 0, 0, 0, 4},
                             TurnCase{Turn::CounterClockwise, 4, 0, 0, 0},
                             TurnCase{Turn::CounterClockwise, 0, 2, 2, 4},
                             TurnCase{Turn::CounterClockwise, 3, 1, 1, 1}));

TEST(TurnPadding, DestinationPaddingUntouched) {
    Picture source = Picture::Numbered(5, 3);
    Picture turned = Turned(source, Turn::Clockwise, 0xEE);
    for (int32_t y = 0; y < turned.height; ++y)
        for (int32_t i = 9; i < 12; ++i) EXPECT_EQ(turned.bytes[12 * y + i], 0xEE) << y;
}

TEST(TurnSequence, BackAndForthAndFourTimesRestore) {
    Picture first = Picture::Numbered(7, 4);
    Picture once = Turned(first, Turn::Clockwise);
    EXPECT_EQ(Turned(once, Turn::CounterClockwise).bytes, first.bytes);

    Picture two = Turned(once, Turn::Clockwise);
    Picture ccw = Turned(first, Turn::CounterClockwise);
    EXPECT_EQ(Turned(ccw, Turn::CounterClockwise).bytes, two.bytes);

    Picture three = Turned(two, Turn::Clockwise);
    EXPECT_EQ(Turned(three, Turn::Clockwise).bytes, first.bytes);
}

}  // namespace
