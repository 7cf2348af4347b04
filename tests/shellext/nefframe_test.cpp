// The decoder's platform-free rules: which files are ours, the frame's size
// and resolution, the native sizes, the copy checks and the metadata paths.
// The COM classes over them are tested under Wine.
#include "shellext/nefframe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/fixtures.h"

namespace {

using shellext::FrameInfo;

FrameInfo Info(const fixtures::Bytes& file) {
    pmstd::memorysource bytes(file.data(), file.size());
    return shellext::ReadFrameInfo(bytes);
}

// The options are changed step by step and carry over: what is set for one check still holds for
// the next, until a fresh NefOptions is made.
TEST(NefFrame, WhichFilesAreOursAndTheirSize) {
    fixtures::NefOptions o;
    o.orientation = 6;
    FrameInfo info = Info(fixtures::MakeNef(o));
    EXPECT_TRUE(info.Ours());
    // The picture is stored as 640x424; orientation 6 is a quarter turn, so the reported width and
    // height are swapped.
    EXPECT_EQ(424, info.width) << "upright";
    EXPECT_EQ(640, info.height);
    EXPECT_TRUE(info.reducible);

    // Known by the maker note alone.
    o.make = "";
    EXPECT_TRUE(Info(fixtures::MakeNef(o)).Ours());
    // Another maker's TIFF, and one of ours without a picture that decodes.
    o.make = "ACME";
    // With both the maker's name and the maker note gone, the file is still read as a TIFF but no
    // longer as ours.
    o.makerNote = false;
    info = Info(fixtures::MakeNef(o));
    EXPECT_TRUE(info.tiff);
    EXPECT_FALSE(info.Ours());
    fixtures::NefOptions none;
    none.preview = false;
    none.thumbnail = false;
    EXPECT_FALSE(Info(fixtures::MakeNef(none)).Ours());
    // A strip picture alone does not reduce.
    fixtures::NefOptions strips;
    strips.preview = false;
    info = Info(fixtures::MakeNef(strips));
    EXPECT_TRUE(info.Ours());
    // Without the preview the frame falls back to the smaller strip picture, so the width drops
    // from 640 to 160.
    EXPECT_EQ(160, info.width);
    EXPECT_FALSE(info.reducible);
    EXPECT_FALSE(Info(fixtures::Bytes{'G', 'I', 'F', '8'}).tiff);

    // Cut in the middle of its preview, the file's values end early, but
    // the picture still decodes: the reading of the values must not spoil
    // the reading of the picture.
    fixtures::NefLayout layout = fixtures::MakeNefLayout(fixtures::NefOptions());
    const fixtures::Bytes whole = layout.builder.Build();
    // The raw data's offset serves as the preview's end, so the cut at start + (end - start) / 2
    // falls about halfway through the JPEG.
    const uint32_t start = layout.builder.OffsetOf(layout.previewJpeg), end = layout.builder.OffsetOf(layout.raw);
    info = Info(fixtures::Truncated(whole, start + (end - start) / 2));
    EXPECT_TRUE(info.Ours());
    EXPECT_EQ(640, info.width);
}

TEST(NefFrame, ResolutionFromTheTagsElseTheScreens) {
    // Each axis falls back to 96 by itself: with x missing and y at 72 the result is 96 by 72.
    // Only units 2 (inch) and 3 (centimetre) give a resolution; 118.1 per centimetre becomes 118.1
    // * 2.54 = 299.974 per inch. A zero numerator or denominator falls back too, as do 1/2 and
    // 4000000000, while 1 and 65535 are still taken.
    const struct {
        std::optional<nef::Rational> x, y;
        uint16_t unit;
        double expectX, expectY;
    } cases[] = {
        {nef::Rational{300, 1}, nef::Rational{240, 1}, 2, 300, 240},
        {nef::Rational{1181, 10}, nef::Rational{1181, 10}, 3, 118.1 * 2.54, 118.1 * 2.54},  // per centimetre
        {std::nullopt, nef::Rational{72, 1}, 2, 96, 72},
        {nef::Rational{300, 0}, nef::Rational{0, 1}, 2, 96, 96},
        {nef::Rational{300, 1}, nef::Rational{300, 1}, 1, 96, 96},  // proportions only
        {nef::Rational{300, 1}, nef::Rational{300, 1}, 7, 96, 96},
        {nef::Rational{1, 2}, nef::Rational{4000000000u, 1}, 2, 96, 96},
        {nef::Rational{1, 1}, nef::Rational{65535, 1}, 2, 1, 65535},
    };
    for (const auto& c : cases) {
        shellext::ExifValues v;
        v.xResolution = c.x;
        v.yResolution = c.y;
        v.resolutionUnit = c.unit;
        const shellext::Resolution r = shellext::ResolutionOf(v);
        EXPECT_DOUBLE_EQ(c.expectX, r.x);
        EXPECT_DOUBLE_EQ(c.expectY, r.y);
    }
    // The same rule once more, this time from the tag in a file through to the frame's info.
    fixtures::NefOptions o;
    o.xResolution = {200, 1};
    EXPECT_DOUBLE_EQ(200, Info(fixtures::MakeNef(o)).resolution.x);
}

TEST(NefFrame, NativeSizesAreTheReducedDecodes) {
    FrameInfo info;
    info.width = 6000;
    info.height = 4000;
    info.reducible = true;
    // The picture is first fitted into the box asked for, then the smallest of an eighth, a
    // quarter, a half and the full size that covers the fit is chosen. A box of 1400 fits
    // 1400x933: an eighth, 750x500, is too small, so the answer is a quarter, 1500x1000. A box
    // with a zero side gets the full size.
    const struct {
        uint32_t askW, askH;
        int32_t w, h;
    } cases[] = {
        {256, 256, 750, 500},    // an eighth still covers the fit
        {700, 700, 750, 500},    // 700x466: still an eighth
        {1400, 1400, 1500, 1000},  // a quarter
        {2000, 2000, 3000, 2000},  // a half
        {4000, 4000, 6000, 4000},  // no scale covers 4000x2666: the full size
        {9000, 9000, 6000, 4000},  // never larger
        {0, 256, 6000, 4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.askW) + "x" + std::to_string(c.askH));
        const shellext::NativeSize size = shellext::ClosestSize(info, c.askW, c.askH);
        EXPECT_EQ(c.w, size.width);
        EXPECT_EQ(c.h, size.height);
        // Every size offered is one the copy takes, by the box that gives it.
        const std::optional<shellext::NativeSize> again = shellext::NativeSizeOf(info, uint32_t(c.w), uint32_t(c.h));
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(size.request.boxWidth, again->request.boxWidth);
        EXPECT_EQ(size.request.boxHeight, again->request.boxHeight);
    }
    // Both sides must match exactly: 751 is one pixel off, and 3000x3000 matches a half in its
    // width only.
    EXPECT_FALSE(shellext::NativeSizeOf(info, 751, 500).has_value());
    EXPECT_FALSE(shellext::NativeSizeOf(info, 3000, 3000).has_value());
    // A picture that cannot be reduced offers its full size alone, and the eighth that was
    // accepted above is now refused.
    info.reducible = false;
    EXPECT_EQ(6000, shellext::ClosestSize(info, 256, 256).width);
    EXPECT_FALSE(shellext::NativeSizeOf(info, 750, 500).has_value());
}

TEST(NefFrame, TheReducedDecodeHasTheNativeSize) {
    const fixtures::Bytes file = fixtures::MakeNef(fixtures::NefOptions());
    const FrameInfo info = Info(file);
    // The preview is 640x424. By the rule tested above, 20 and 60 get an eighth, 80 wide, and 150
    // gets a quarter, 160 wide.
    for (uint32_t ask : {20u, 60u, 150u}) {
        const shellext::NativeSize size = shellext::ClosestSize(info, ask, ask);
        imaging::DecodedImage image;
        pmstd::ifstream in(fixtures::OpenBytes(file));
        ASSERT_EQ(nef::LoadFailure::None, shellext::LoadFramePicture(in, size, image));
        EXPECT_EQ(size.width, image.width) << ask;
        EXPECT_EQ(size.height, image.height) << ask;
        // Guards the test itself: a decoder that ignored the scale and always gave the full size
        // would otherwise agree with a full-size answer.
        EXPECT_LT(size.width, 640) << ask;
    }
}

TEST(NefFrame, CopyChecks) {
    // Rectangles are x, y, width, height. "outside" ends at column 631 + 10 = 641, one past the
    // picture's 640.
    const imaging::Rect inside{2, 3, 10, 4}, outside{631, 0, 10, 1}, negative{-1, 0, 1, 1}, empty{5, 5, 0, 0};
    // A null rectangle means the whole picture. At three bytes a pixel its rows take 640 * 3 =
    // 1920 bytes, so a stride of 1919 fails however large the buffer is. An empty rectangle needs
    // no bytes and passes with a stride and size of zero.
    const struct {
        const imaging::Rect* rect;
        uint64_t stride, size;
        bool ok;
    } cases[] = {
        {nullptr, 1920, 1920 * 424, true},
        {nullptr, 1920, 1920 * 424 - 1, false},
        {nullptr, 1919, 1 << 30, false},
        {&inside, 30, 30 * 3 + 30, true},  // the last row needs its bytes only
        {&inside, 30, 30 * 3 + 29, false},
        {&outside, 30, 30, false},
        {&negative, 3, 3, false},
        {&empty, 0, 0, true},
    };
    for (const auto& c : cases) {
        const std::optional<imaging::Rect> area = shellext::CheckCopy(c.rect, 640, 424, c.stride, c.size);
        EXPECT_EQ(c.ok, area.has_value()) << c.stride << " " << c.size;
    }
    // Far past 32 bits, nothing overflows into a yes.
    const imaging::Rect huge{0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
    // The row needs 0x7FFFFFFF * 3 = 6442450941 bytes. Cut to 32 bits that would be 2147483645,
    // which is below the stride given, so the check holds only if the product is computed in 64
    // bits.
    EXPECT_FALSE(shellext::CheckCopy(&huge, 0x7FFFFFFF, 0x7FFFFFFF, 0xFFFFFFFFu, 0xFFFFFFFFu).has_value());
}

TEST(NefFrame, TurnedCopiesFollowTheTransform) {
    // 3x2: a b c / d e f, one byte per channel naming the pixel.
    imaging::DecodedImage image;
    image.width = 3;
    image.height = 2;
    image.pixels.reset(static_cast<uint8_t*>(std::calloc(image.Stride() * 2, 1)));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 3; ++c) image.pixels[y * image.Stride() + x * 3 + c] = uint8_t('a' + y * 3 + x);
    const struct {
        uint32_t transform;
        const char* expect;  // rows of the result
    } cases[] = {
        {0, "abc/def"}, {1, "da/eb/fc"}, {2, "fed/cba"}, {3, "cf/be/ad"}, {8, "cba/fed"}, {0x10, "def/abc"},
    };
    for (const auto& c : cases) {
        const std::optional<int> orientation = shellext::OrientationForTransform(c.transform);
        ASSERT_TRUE(orientation.has_value());
        const imaging::Rect all{0, 0, 3, 2};
        const imaging::Rect turned = shellext::TurnedSize(all, *orientation);
        std::vector<uint8_t> out(size_t(turned.width) * turned.height * 3);
        ASSERT_TRUE(shellext::CopyTurned(image.View(), all, *orientation, out.data(), uint64_t(turned.width) * 3));
        std::string rows;
        for (int y = 0; y < turned.height; ++y) {
            if (y) rows += '/';
            for (int x = 0; x < turned.width; ++x) rows += char(out[(y * turned.width + x) * 3]);
        }
        EXPECT_EQ(c.expect, rows) << c.transform;
    }
    // A part of the picture: b c / e f, turned a quarter clockwise.
    const imaging::Rect right{1, 0, 2, 2};
    uint8_t part[2 * 2 * 3] = {};
    ASSERT_TRUE(shellext::CopyTurned(image.View(), right, 6, part, 2 * 3));
    EXPECT_EQ("ebfc", std::string({char(part[0]), char(part[3]), char(part[6]), char(part[9])}));
    EXPECT_FALSE(shellext::OrientationForTransform(1 | 8).has_value());
    EXPECT_FALSE(shellext::OrientationForTransform(4).has_value());
}

}  // namespace
