// Decoding embedded JPEG streams: layout of the result, failures, limits.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "fixtures/fixtures.h"
#include "imaging/jpeg.h"
#include "nef/preview.h"
#include "nef/source.h"
#include "support/case_names.h"

namespace {

using fixtures::Bytes;

// Decodes a stream that starts `lead` bytes into its file.
imaging::JpegResult DecodeAt(const Bytes& jpeg, size_t lead = 0, uint64_t available = 0) {
    // The filler before the stream is not JPEG data, so a decoder that ignored the start offset
    // would fail instead of passing by luck.
    Bytes file(lead, 0x55);
    file.insert(file.end(), jpeg.begin(), jpeg.end());
    pmstd::memorysource bytes(file.data(), file.size());
    // An `available` of 0 stands for the true length of the stream; another value lets a test
    // claim more or fewer bytes than there are.
    return imaging::DecodeJpeg(bytes, lead, nef::ReaderJpegLimits(available ? available : jpeg.size()));
}

fixtures::JpegOptions Shape(uint32_t w, uint32_t h, int components = 3, bool progressive = false) {
    fixtures::JpegOptions o;
    o.width = w;
    o.height = h;
    o.components = components;
    o.progressive = progressive;
    o.quality = 90;
    return o;
}

// `stride` is the expected length of a row in bytes, padding included. A width of 641 with 3
// components uses 1923 bytes and is expected to take 1924; 66 grey pixels take 68.
struct LayoutCase {
    const char* name;
    fixtures::JpegOptions options;
    uint64_t stride;
};
PM_PRINT_BY_NAME(LayoutCase)

class JpegLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(JpegLayout, RowsAndComponents) {
    const LayoutCase& c = GetParam();
    imaging::JpegResult r = DecodeAt(fixtures::EncodeJpeg(c.options), 37);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(r.pixels);
    EXPECT_EQ(r.width, int32_t(c.options.width));
    EXPECT_EQ(r.height, int32_t(c.options.height));
    EXPECT_EQ(r.components, c.options.components);
    const uint64_t stride = imaging::RowStride(uint64_t(r.width), uint64_t(r.components));
    EXPECT_EQ(stride, c.stride);
    const uint64_t used = uint64_t(r.width) * uint64_t(r.components);
    // The bytes between the last pixel and the end of the row must be zero: one per row at 641
    // pixels in colour, two for the grey case. Where the pixels fill the row, as with 640 * 3 =
    // 1920, the inner loop has nothing to check.
    for (int32_t y = 0; y < r.height; ++y)
        for (uint64_t i = used; i < stride; ++i) ASSERT_EQ(r.pixels[y * stride + i], 0) << "row " << y;
    // The first pixel of the second row (top left quadrant) lies one stride
    // in: red for colour, the complement of red for CMYK.
    const uint8_t* p = r.pixels.get() + stride;
    // The bounds are wide because the coding is lossy; they only have to tell the quadrant's
    // colour and the order of the components.
    if (r.components == 3) {
        EXPECT_GT(p[0], 180);
        EXPECT_LT(p[2], 70);
    } else if (r.components == 4) {
        EXPECT_LT(p[0], 70);
        EXPECT_GT(p[1], 180);
    } else {
        EXPECT_NEAR(p[0], 82, 15);
    }
    // Bottom right quadrant: white (no ink for CMYK).
    const uint8_t* q = r.pixels.get() + (r.height - 2) * stride + (r.width - 2) * uint64_t(r.components);
    if (r.components == 4) {
        EXPECT_LT(q[0], 50);
    } else {
        EXPECT_GT(q[0], 200);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JpegLayout,
    ::testing::Values(LayoutCase{"Baseline640", Shape(640, 424), 1920},
                      LayoutCase{"Baseline641", Shape(641, 37), 1924},
                      LayoutCase{"Progressive641", Shape(641, 37, 3, true), 1924},
                      LayoutCase{"Grey", Shape(66, 20, 1), 68},
                      LayoutCase{"Cmyk", Shape(33, 20, 4), 132}),
    testsupport::ByName());

TEST(JpegDecode, ProgressiveMatchesBaseline) {
    imaging::JpegResult a = DecodeAt(fixtures::EncodeJpeg(Shape(96, 64)));
    imaging::JpegResult b = DecodeAt(fixtures::EncodeJpeg(Shape(96, 64, 3, true)));
    ASSERT_TRUE(a.ok);
    ASSERT_TRUE(b.ok);
    // Compares whole rows, 288 bytes of pixels each. Both results have the same shape, so one
    // index serves both buffers.
    const uint64_t n = imaging::RowStride(96, 3) * 64;
    int worst = 0;
    for (uint64_t i = 0; i < n; ++i) worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    EXPECT_LE(worst, 8);
}

// libjpeg's messages come back in the result; it prints nothing itself.
TEST(JpegDecode, NotAJpegFailsWithTheLibrarysMessage) {
    ::testing::internal::CaptureStderr();
    // The limits are told of 1000 bytes while the source holds 15, 3 of filler and 12 of data. The
    // failure must still be the library's complaint about the first bytes.
    imaging::JpegResult r = DecodeAt(Bytes{'M', 'M', 0, 42, 0, 0, 0, 8, 1, 2, 3, 4}, 3, 1000);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.pixels);
    EXPECT_NE(r.message.find("Not a JPEG file"), std::string::npos) << r.message;
}

TEST(JpegDecode, CutOffStreamStillDecodes) {
    Bytes j = fixtures::EncodeJpeg(Shape(640, 424));
    ::testing::internal::CaptureStderr();
    // Half the stream is missing, and the length given to the limits is halved with it. The
    // decoder keeps the full size and reports the loss as a message beside `ok`, so callers can't
    // take an empty message for granted on success.
    imaging::JpegResult r = DecodeAt(fixtures::Truncated(j, j.size() / 2), 0, j.size() / 2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.height, 424);
    EXPECT_NE(r.message.find("Premature end of JPEG file"), std::string::npos) << r.message;
    EXPECT_GT(r.pixels[0], 180);  // the top rows are there
}

// The size written into the frame header of a stream that really codes 64 x 48 pixels, and whether
// decoding should still go ahead.
struct ClaimCase {
    const char* name;
    uint16_t width, height;
    bool ok;
};
PM_PRINT_BY_NAME(ClaimCase)

class JpegClaim : public ::testing::TestWithParam<ClaimCase> {};

// A frame header that claims far more pixels than the bytes behind it could
// code is refused before anything of that size is allocated.
TEST_P(JpegClaim, GiantFrameInATinyStream) {
    const ClaimCase& c = GetParam();
    Bytes j = fixtures::EncodeJpeg(Shape(64, 48));
    ASSERT_TRUE(fixtures::PatchJpegSize(j, c.width, c.height));
    ::testing::internal::CaptureStderr();
    // Whatever lands on stderr is dropped here, unlike in the tests above; the capture still has
    // to be ended, or the next one could not start.
    imaging::JpegResult r = DecodeAt(j);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(bool(r.pixels), c.ok);
}

// A long side alone is no reason to refuse: 65500 x 8 is 524,000 pixels and passes, while 4000 x
// 4000 is 16,000,000 and does not. A height of 0 is refused however small the frame.
INSTANTIATE_TEST_SUITE_P(Cases, JpegClaim,
                         ::testing::Values(ClaimCase{"Square65500", 65500, 65500, false},
                                           ClaimCase{"Wide65500", 65500, 8, true},
                                           ClaimCase{"Big4000", 4000, 4000, false},
                                           ClaimCase{"ZeroHeight", 64, 0, false}),
                         testsupport::ByName());

TEST(JpegDecode, NoBytes) {
    // A null pointer with length 0 is a valid empty source here, and must end in an ordinary
    // failure.
    pmstd::memorysource none(nullptr, 0);
    imaging::JpegResult r = imaging::DecodeJpeg(none, 0, nef::ReaderJpegLimits(1000));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.pixels);
}

}  // namespace
