// The generated icon file: two 256-colour images of 32 and 48 pixels that
// the resource compiler and the icon loader can read.
#include "cpl/icon/icon.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Reads with at(), so a file that is too short throws and fails the test instead of being read
// past its end. Values are little-endian: 30 00 is 48.
uint32_t At16(const std::vector<uint8_t>& b, size_t at) { return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8; }
uint32_t At32(const std::vector<uint8_t>& b, size_t at) { return At16(b, at) | At16(b, at + 2) << 16; }

TEST(AppletIcon, TwoPalettedImagesWithMasks) {
    const std::vector<uint8_t> ico = cpl::MakeAppletIcon();
    // The header takes 6 bytes and the two directory entries 16 each; the entry reads below that
    // use plain indexing rely on this.
    ASSERT_GE(ico.size(), 6u + 32u);
    EXPECT_EQ(0u, At16(ico, 0));
    EXPECT_EQ(1u, At16(ico, 2));
    ASSERT_EQ(2u, At16(ico, 4));

    size_t expectedOffset = 6 + 2 * 16;
    const uint32_t sizes[] = {32, 48};
    for (size_t i = 0; i < 2; ++i) {
        const size_t entry = 6 + 16 * i;
        const uint32_t n = sizes[i];
        EXPECT_EQ(n, ico[entry]);
        EXPECT_EQ(n, ico[entry + 1]);
        EXPECT_EQ(0, ico[entry + 2]) << "256 colours are written as 0";
        EXPECT_EQ(8u, At16(ico, entry + 6));
        const uint32_t bytes = At32(ico, entry + 8), offset = At32(ico, entry + 12);
        ASSERT_EQ(expectedOffset, offset);
        // Rows are padded to 4 bytes. For 48 pixels the colour row is 48 bytes, and the mask row
        // is 8: 48 bits need 6 bytes, rounded up.
        const uint32_t colourStride = (n + 3) / 4 * 4, maskStride = (n + 31) / 32 * 4;
        // A 40-byte header and 256 palette entries of 4 bytes come before the rows: 1064 + 36 * 32
        // = 2216 bytes for the small image, 1064 + 56 * 48 = 3752 for the large one.
        ASSERT_EQ(40u + 1024u + (colourStride + maskStride) * n, bytes);
        expectedOffset += bytes;

        EXPECT_EQ(40u, At32(ico, offset));
        EXPECT_EQ(n, At32(ico, offset + 4));
        // The height in an icon's header counts the colour rows and the mask rows together, so 32
        // pixels are written as 64.
        EXPECT_EQ(2 * n, At32(ico, offset + 8));
        EXPECT_EQ(8u, At16(ico, offset + 14));
        EXPECT_EQ(256u, At32(ico, offset + 32));

        // A picture, not a blank: many colours, opaque in the middle and
        // transparent in the corners (mask bit 1).
        const size_t pixels = offset + 40 + 1024, mask = pixels + colourStride * n;
        std::set<uint8_t> colours;
        for (uint32_t row = 0; row < n; ++row)
            for (uint32_t col = 0; col < n; ++col) colours.insert(ico[pixels + row * colourStride + col]);
        EXPECT_GE(colours.size(), 8u);
        auto transparent = [&](uint32_t row, uint32_t col) {
            // The leftmost pixel is the highest bit: column 10 is bit 5 of the row's second byte.
            return (ico[mask + row * maskStride + col / 8] >> (7 - col % 8)) & 1;
        };
        EXPECT_TRUE(transparent(0, 0));
        EXPECT_TRUE(transparent(n - 1, n - 1));
        EXPECT_FALSE(transparent(n / 2, n / 2));
    }
    // The images lie back to back with nothing after them: 38 + 2216 + 3752 = 6006 bytes.
    EXPECT_EQ(expectedOffset, ico.size());
}

}  // namespace
