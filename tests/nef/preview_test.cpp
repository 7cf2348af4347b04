// Choosing, decoding, turning and cropping the picture of a file.
#include <cstring>
#include <thread>

#include "nef_test_util.h"

namespace nef_test {
namespace {

using fixtures::NefLayout;
using fixtures::NefOptions;
using fixtures::TiffBuilder;
using fixtures::Word;

// JPEG previews are checked at the quadrant centres, far from the edges that
// chroma subsampling blurs.
constexpr int kJpegTolerance = 24;

// The maker note has a byte order of its own in the fixture. Setting both gives a file that is in
// one order throughout.
NefOptions Options(ByteOrder order) {
    NefOptions o;
    o.order = order;
    o.makerNoteOrder = order;
    return o;
}

class Preview : public ::testing::TestWithParam<ByteOrder> {};
INSTANTIATE_TEST_SUITE_P(BothOrders, Preview, ::testing::Values(ByteOrder::Big, ByteOrder::Little),
                         testsupport::ByName());

// Tolerance 0 asks for the thumbnail's exact colours. The crop, traced: the raw page measures 3008
// * 100 / 300 = 1002 by 2000 * 100 / 300 = 666, so 160 * 666 / 1002 = 106 rows match it. 120 - 106
// + 3 = 17 rows go, 9 from the top and 8 from the bottom.
TEST_P(Preview, SmallFirstGivesTheThumbnail) {
    Loaded l = Load(fixtures::MakeNef(Options(GetParam())), true);
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.image.width, 160);
    ASSERT_EQ(l.image.height, 120);
    ExpectUpright(l.image, 0);
    // Largest page: the 3008 x 2000 raw page at 300 dpi.
    ExpectCrop(l.crop, 0, 9, 160, 112);
}

// The raw page is larger in pixels but is passed over as a picture, and still sets the crop: 424 *
// 1002 / 666 = 637 columns match it, and 640 - 637 + 3 = 6 are cut, 3 from either side.
TEST_P(Preview, LargestGivesTheJpegNotTheRaw) {
    Loaded l = Load(fixtures::MakeNef(Options(GetParam())), false);
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.image.width, 640);
    ASSERT_EQ(l.image.height, 424);
    ExpectUpright(l.image, kJpegTolerance);
    ExpectCrop(l.crop, 3, 0, 637, 424);
}

// Orientation 6 sits in the first directory, yet it must turn the preview as well as the
// thumbnail. The thumbnail's crop turns along: the 9 and 8 rows cut from the upright picture are
// now columns.
TEST_P(Preview, FirstDirectoryOrientationTurnsBoth) {
    NefOptions o = Options(GetParam());
    o.orientation = 6;
    Bytes f = fixtures::MakeNef(o);
    Loaded large = Load(f, false);
    ASSERT_TRUE(large.ok);
    ASSERT_EQ(large.image.width, 424);
    ASSERT_EQ(large.image.height, 640);
    ExpectTurnedClockwise(large.image, kJpegTolerance);
    Loaded small = Load(f, true);
    ASSERT_TRUE(small.ok);
    ASSERT_EQ(small.image.width, 120);
    ASSERT_EQ(small.image.height, 160);
    ExpectTurnedClockwise(small.image, 0);
    ExpectCrop(small.crop, 9, 0, 112, 160);
}

// The width and height are those expected after turning, so a quarter turn has them exchanged.
struct TurnCase {
    const char* name;
    int firstOrientation;    // IFD0, 0: no tag
    int previewOrientation;  // 0: no tag
    int32_t width, height;
    int turn;  // 0 upright, 1 clockwise, 2 half
};
PM_PRINT_BY_NAME(TurnCase)

class PreviewTurn : public ::testing::TestWithParam<TurnCase> {};

// The preview's own orientation and the first directory's add up. With 6 in both, 640 x 424
// becomes 424 x 640 and then 640 x 424 again, which is a half turn and not an upright picture.
TEST_P(PreviewTurn, LargestFirst) {
    const TurnCase& c = GetParam();
    NefOptions o = Options(ByteOrder::Big);
    o.orientation = c.firstOrientation;
    o.previewOrientation = c.previewOrientation;
    Loaded l = Load(fixtures::MakeNef(o), false);
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.image.width, c.width);
    ASSERT_EQ(l.image.height, c.height);
    // A turn value outside 0 to 2 would match none of these checks and leave the colours untested.
    if (c.turn == 0) ExpectUpright(l.image, kJpegTolerance);
    if (c.turn == 1) ExpectTurnedClockwise(l.image, kJpegTolerance);
    if (c.turn == 2) ExpectHalfTurn(l.image, kJpegTolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewTurn,
    ::testing::Values(TurnCase{"NoTags", 0, 0, 640, 424, 0},
                      TurnCase{"PreviewOnly", 1, 6, 424, 640, 1},
                      TurnCase{"PreviewHalfTurn", 0, 3, 640, 424, 2},
                      // The first directory's orientation is carried over
                      // to a preview that was already turned by its own.
                      TurnCase{"BothQuarterTurns", 6, 6, 640, 424, 2},
                      TurnCase{"FirstHalfTurn", 3, 0, 640, 424, 2}),
    testsupport::ByName());

// Thumbnail that cannot be decoded: 4-bit samples.
void SpoilThumbnail(NefLayout& n) { n.builder.dir(n.ifd0).Short(258, {4, 4, 4}); }

// Starting from the smallest, the search passes the spoilt thumbnail and takes the preview as it
// is stored, 640 x 424. The same orientation 6 turns the preview to 424 x 640 when the largest is
// asked for.
TEST(PreviewSearch, SmallFirstMovesOnWithoutCarryingOrientation) {
    NefOptions o = Options(ByteOrder::Big);
    o.orientation = 6;
    NefLayout n = fixtures::MakeNefLayout(o);
    SpoilThumbnail(n);
    Loaded l = Load(n.builder.Build(), true);
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.image.width, 640);
    ASSERT_EQ(l.image.height, 424);
    ExpectUpright(l.image, kJpegTolerance);
}

// A giant frame keeps its ordinary compressed data; the size in its header is what changes.
struct FallbackCase {
    const char* name;
    int components;
    bool giantFrame;
};
PM_PRINT_BY_NAME(FallbackCase)

class PreviewFallback : public ::testing::TestWithParam<FallbackCase> {};

// With the largest asked for, a preview that fails to decode must not end the search: the
// thumbnail behind it is handed out instead.
TEST_P(PreviewFallback, UndecodablePreviewGivesTheThumbnail) {
    NefOptions o = Options(ByteOrder::Big);
    o.orientation = 6;
    fixtures::JpegOptions j;
    j.components = GetParam().components;
    o.previewJpeg = fixtures::EncodeJpeg(j);
    if (GetParam().giantFrame) {
        // If the patch failed, the preview would decode and the case would test nothing, so the
        // test stops here. 65500 still fits the 16-bit size fields of a JPEG header, but such a
        // frame would take about 12.9 GB at three bytes a pixel.
        ASSERT_TRUE(fixtures::PatchJpegSize(o.previewJpeg, 65500, 65500));
    }
    Loaded l = Load(fixtures::MakeNef(o), false);
    ASSERT_TRUE(l.ok);
    // The thumbnail is the first page of the sorted list: turned once by
    // its own tag, not again.
    ASSERT_EQ(l.image.width, 120);
    ASSERT_EQ(l.image.height, 160);
    ExpectTurnedClockwise(l.image, 0);
}

// The grey frame is a case of its own because its size differs in kind: at one byte a sample,
// 65500 x 65500 is 4290250000 bytes, which is still just below 2^32, while three components go
// beyond it.
INSTANTIATE_TEST_SUITE_P(Cases, PreviewFallback,
                         ::testing::Values(FallbackCase{"Cmyk", 4, false}, FallbackCase{"GiantFrame", 3, true},
                                           FallbackCase{"GiantGreyFrame", 1, true}),
                         testsupport::ByName());

// A one-component JPEG must come out with three equal channels, because the decoded image holds
// three bytes a pixel.
TEST(PreviewJpeg, GreyPreviewIsWidened) {
    NefOptions o = Options(ByteOrder::Little);
    o.previewComponents = 1;
    Loaded l = Load(fixtures::MakeNef(o), false);
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.image.width, 640);
    ASSERT_EQ(l.image.height, 424);
    // The points include the last row and the last column, so widening that stops short or
    // overwrites its own input shows up.
    for (int y : {0, 100, 300, 423})
        for (int x : {0, 100, 500, 639}) {
            Rgb c = PixelAt(l.image, x, y);
            EXPECT_EQ(c.r, c.g);
            EXPECT_EQ(c.g, c.b);
        }
    // Luminance of the top-left (red) and bottom-right (white) quadrants.
    EXPECT_NEAR(PixelAt(l.image, 160, 106).r, 82, 12);
    EXPECT_NEAR(PixelAt(l.image, 480, 318).r, 240, 12);
}

// The directory claims 160 x 120 and the JPEG's frame header says 640 x 480. The picture must have
// the size of the frame, as the claimed one would cut it or misplace its rows.
TEST(PreviewJpeg, SizeTagsGiveWayToTheStream) {
    NefOptions o = Options(ByteOrder::Big);
    o.previewSizeTags = true;
    o.previewWidth = 160;
    o.previewHeight = 120;
    fixtures::JpegOptions j;
    j.width = 640;
    j.height = 480;
    o.previewJpeg = fixtures::EncodeJpeg(j);
    Loaded l = Load(fixtures::MakeNef(o), false);
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.image.width, 640);
    EXPECT_EQ(l.image.height, 480);
    ExpectUpright(l.image, kJpegTolerance);
}

// Without size tags the page's size has to come from the JPEG itself. With byStrips the stream is
// found through the strip offsets.
struct VariantCase {
    const char* name;
    bool progressive;
    bool byStrips;
    bool sizeTags;
};
PM_PRINT_BY_NAME(VariantCase)

class PreviewVariant : public ::testing::TestWithParam<VariantCase> {};

// The size check also shows which picture was decoded: falling back to the thumbnail would give
// 160 x 120.
TEST_P(PreviewVariant, DecodesLikeTheBaselinePreview) {
    const VariantCase& c = GetParam();
    NefOptions o = Options(ByteOrder::Big);
    o.previewProgressive = c.progressive;
    o.previewByStrips = c.byStrips;
    o.previewSizeTags = c.sizeTags;
    Loaded l = Load(fixtures::MakeNef(o), false);
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.image.width, 640);
    ASSERT_EQ(l.image.height, 424);
    ExpectUpright(l.image, kJpegTolerance);
}

INSTANTIATE_TEST_SUITE_P(Cases, PreviewVariant,
                         ::testing::Values(VariantCase{"Progressive", true, false, true},
                                           // Measured from its frame header, it sorts above the
                                           // thumbnail and is the largest picture.
                                           VariantCase{"ProgressiveWithoutSizeTags", true, false, false},
                                           VariantCase{"StripOffsets", false, true, true},
                                           VariantCase{"ProgressiveByStrips", true, true, true}),
                         testsupport::ByName());

// A JPEG that ends early must give a picture of full size, not a failure.
TEST(PreviewJpeg, CutOffPreviewStillDecodes) {
    NefOptions o = Options(ByteOrder::Big);
    o.raw = false;
    o.exif = false;  // the JPEG stream is the last thing in the file
    NefLayout n = fixtures::MakeNefLayout(o);
    Bytes f = n.builder.Build();
    uint32_t start = n.builder.OffsetOf(n.previewJpeg);
    // Half of the stream is kept, counted from where it starts. This works only while the stream
    // is the last thing in the file; otherwise the cut could fall behind it.
    Loaded l = Load(fixtures::Truncated(f, start + (f.size() - start) / 2), false);
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.image.width, 640);
    ASSERT_EQ(l.image.height, 424);
    // Only a point near the top is checked. Row 50 of 424 comes early in the stream, whereas the
    // lower quadrants lie past the cut and have no defined colour.
    EXPECT_TRUE(Near(PixelAt(l.image, 160, 50), fixtures::QuadrantColour(fixtures::Quadrant::TopLeft), kJpegTolerance));
}

// 6000 x 4000 pixels take 72000000 bytes decoded, which has to stay within the reader's limits.
// The raw page is set slightly larger so that it remains the largest page.
TEST(PreviewJpeg, FullSizePreviewLoads) {
    NefOptions o = Options(ByteOrder::Big);
    o.previewWidth = 6000;
    o.previewHeight = 4000;
    o.previewQuality = 30;
    o.rawWidth = 6016;
    o.rawHeight = 4016;
    Loaded l = Load(fixtures::MakeNef(o), false);
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.image.width, 6000);
    ASSERT_EQ(l.image.height, 4000);
    ExpectUpright(l.image, kJpegTolerance);
}

// The last four numbers are the expected crop in the turned picture's coordinates. A zero
// numerator in xRes stands for a file without resolution tags.
struct CropCase {
    const char* name;
    uint32_t rawWidth, rawHeight;
    fixtures::Ratio xRes, yRes;
    int orientation;
    int32_t left, top, right, bottom;
};
PM_PRINT_BY_NAME(CropCase)

class Crop : public ::testing::TestWithParam<CropCase> {};

// The 160 x 120 thumbnail (smallest first) cropped to the raw page.
TEST_P(Crop, ThumbnailToRawProportions) {
    const CropCase& c = GetParam();
    NefOptions o = Options(ByteOrder::Big);
    o.rawWidth = c.rawWidth;
    o.rawHeight = c.rawHeight;
    NefLayout n = fixtures::MakeNefLayout(o);
    fixtures::Directory& raw = n.builder.dir(n.raw);
    raw.Rational(282, c.xRes.numerator, c.xRes.denominator).Rational(283, c.yRes.numerator, c.yRes.denominator);
    // Both tags go, not just the horizontal one, so the reader finds no resolution at all.
    if (c.xRes.numerator == 0) raw.Remove(282).Remove(283);
    // The tag turns the thumbnail but not the raw page, which forces the exchange of sides. For
    // D700Turned the page is 1429 x 949 and the picture 120 x 160; exchanged, 160 * 949 / 1429 =
    // 106 columns match, and 17 are cut as 9 and 8.
    if (c.orientation) n.builder.dir(n.ifd0).Short(274, {uint64_t(c.orientation)});
    Loaded l = Load(n.builder.Build(), true);
    ASSERT_TRUE(l.ok);
    ExpectCrop(l.crop, c.left, c.top, c.right, c.bottom);
}

// TallPixels, traced: after the exchange the page is 1333 x 1002, so 120 * 1333 / 1002 = 159
// columns match and 160 - 159 + 3 = 4 are cut, 2 from either side. ZeroPhysicalWidth: 3008 * 100 /
// 400000 truncates to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Crop,
    ::testing::Values(CropCase{"D700", 4288, 2848, {300, 1}, {300, 1}, 1, 0, 9, 160, 112},
                      CropCase{"D700Turned", 4288, 2848, {300, 1}, {300, 1}, 6, 9, 0, 112, 160},
                      // No resolution tags: square pixels.
                      CropCase{"NoResolution", 3008, 2000, {0, 1}, {0, 1}, 1, 0, 9, 160, 112},
                      // Physical sizes 1000 x 660: the truncation shows.
                      CropCase{"Denominators", 3008, 2000, {3000, 10}, {3000, 10}, 1, 0, 9, 160, 111},
                      // 1002 x 1333 physically upright for a landscape
                      // thumbnail: exchanged before comparing.
                      CropCase{"TallPixels", 3008, 2000, {300, 1}, {150, 1}, 1, 2, 0, 158, 120},
                      // Exactly right: two columns off the left, one off the right.
                      CropCase{"SameProportion", 1500, 1125, {300, 1}, {300, 1}, 1, 2, 0, 159, 120},
                      // A physical width of 0 leaves the picture whole.
                      CropCase{"ZeroPhysicalWidth", 3008, 2000, {400000, 1}, {300, 1}, 1, 0, 0, 160, 120}),
    testsupport::ByName());

// The preview is cropped even against itself, because truncation shifts its proportions: 640 * 580
// / 880 = 421 rows match, and 424 - 421 + 3 = 6 are cut, 3 from top and bottom.
TEST(CropOfPreview, LargestPageIsThePreviewItself) {
    // Without a raw page the preview is the largest page, measured from its
    // frame header and given 720/10 dpi: physical 880 x 580.
    NefOptions o = Options(ByteOrder::Big);
    o.raw = false;
    Loaded l = Load(fixtures::MakeNef(o), false);
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.image.width, 640);
    ExpectCrop(l.crop, 0, 3, 640, 421);
}

TEST(CropOfPreview, TurnedPreviewIsItsOwnLargestPage) {
    // The carried-over quarter turn also turns the page the crop is
    // measured on.
    NefOptions o = Options(ByteOrder::Big);
    o.raw = false;
    // The expected crop is the one of the test above with rows and columns exchanged. Measuring on
    // the unturned page gives the same numbers here, since the sides are exchanged before
    // comparing.
    o.orientation = 6;
    Loaded l = Load(fixtures::MakeNef(o), false);
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.image.width, 424);
    ExpectCrop(l.crop, 3, 0, 421, 640);
}

// The crop rule takes off at least 3 rows or columns whenever both physical sides are above zero,
// even on an exact match. An uncropped thumbnail therefore shows that a lone page is not cropped.
TEST(CropOfPreview, SinglePageKeepsTheWholePicture) {
    NefOptions o = Options(ByteOrder::Little);
    o.preview = o.raw = false;
    o.exif = false;
    Loaded l = Load(fixtures::MakeNef(o), false);
    ASSERT_TRUE(l.ok);
    ExpectCrop(l.crop, 0, 0, 160, 120);
}

// The crop's products of 32-bit sizes and resolutions need more than 64
// bits; every target computes them exactly.
struct CropExtremeCase {
    const char* name;
    int32_t width, height;
    uint32_t rawWidth, rawHeight;
    // A side is multiplied by 100 and by the denominator, so {1, kU32} takes a side of kU32 to
    // nearly 2^71. Multiplied again by a picture side near 2^31, it reaches about 2^102.
    nef::Rational xRes, yRes;
    int32_t left, top, right, bottom;
};
PM_PRINT_BY_NAME(CropExtremeCase)

nef::TiffPage LargestPage(uint32_t width, uint32_t height, nef::Rational xRes, nef::Rational yRes) {
    // Sets the two sizes and the two resolutions, the fields that the crop is worked out from, so
    // no file has to be built.
    nef::TiffPage page(false);
    page.width = width;
    page.height = height;
    page.xResolution = xRes;
    page.yResolution = yRes;
    return page;
}

// The largest side a decoded picture can state, and below it the largest number a 32-bit TIFF
// field can hold.
constexpr int32_t kI32 = 0x7FFFFFFF;
constexpr uint32_t kU32 = 0xFFFFFFFFu;

class CropExtremes : public ::testing::TestWithParam<CropExtremeCase> {};

TEST_P(CropExtremes, ExactBeyondSixtyFourBits) {
    const CropExtremeCase& c = GetParam();
    // OnePixelHigh, traced: the page is 1429 x 949, so 1 * 1429 / 949 = 1 column matches and
    // 2147483647 - 1 + 3 = 2147483649 are to be cut. That passes int32_t, but its halves
    // 1073741825 and 1073741824 fit. Left then lies beyond right; the expected values keep such
    // results unclamped.
    const nef::CropRect crop =
        nef::CropToProportions(c.width, c.height, LargestPage(c.rawWidth, c.rawHeight, c.xRes, c.yRes));
    ExpectCrop(crop, c.left, c.top, c.right, c.bottom);
}

// Expected values worked out with exact integers.
INSTANTIATE_TEST_SUITE_P(
    Cases, CropExtremes,
    ::testing::Values(
        CropExtremeCase{"LargestEverything", kI32, kI32, kU32, kU32, {1, kU32}, {1, kU32}, 2, 0, kI32 - 1, kI32},
        CropExtremeCase{"HugeWidthDenominator", kI32, 1, kU32, 1, {1, kU32}, {1, 1}, 0, 2, kI32, -1},
        CropExtremeCase{"HugeHeightDenominator", 1, kI32, 1, kU32, {1, 1}, {1, kU32}, 2, 0, -1, kI32},
        // Physical 100 x 2^71 on a landscape picture: exchanged, then far too tall.
        CropExtremeCase{"TallFromDenominators", 160, 120, kU32, kU32, {kU32, 1}, {1, kU32}, 0, 62, 160, 59},
        CropExtremeCase{"WideFromDenominators", 160, 120, kU32, kU32, {1, kU32}, {kU32, 1}, 0, 62, 160, 59},
        CropExtremeCase{"BeyondSixtyFourBits", kI32, kI32 - 1, kU32, kU32 - 1, {3, kU32}, {7, kU32 - 2}, 0, 613566758,
                        kI32, 1533916888},
        CropExtremeCase{"OnePixelHigh", kI32, 1, 4288, 2848, {300, 1}, {300, 1}, 1073741825, 0, 1073741823, 1},
        CropExtremeCase{"OnePixelWide", 1, kI32, 4288, 2848, {300, 1}, {300, 1}, 0, 1073741825, 1, 1073741823}),
    testsupport::ByName());

#ifdef __SIZEOF_INT128__
// The same rule in the compiler's own 128-bit integers, as a second opinion
// over a grid of extreme and ordinary values.
nef::CropRect WideReference(int32_t width, int32_t height, const nef::TiffPage& L) {
    using W = __int128;
    // Starts as the whole picture; only one pair of edges is moved below, either top and bottom or
    // left and right.
    nef::CropRect crop{0, 0, width, height};
    // A numerator of 0 counts as 1, which also keeps the division below defined.
    const W a = L.xResolution.numerator ? L.xResolution.numerator : 1;
    const W b = L.yResolution.numerator ? L.yResolution.numerator : 1;
    // The division comes before the multiplication on purpose of the rule: 3008 at 3000/10 gives
    // 300800 / 3000 = 100, times 10 = 1000. Multiplying first would give 1002 and another crop.
    W pw = (W(L.width) * 100 / a) * L.xResolution.denominator;
    W ph = (W(L.height) * 100 / b) * L.yResolution.denominator;
    // Brings the page into the picture's direction, whatever turned either of them. A square
    // picture counts as not wider than high, so a landscape page is exchanged for it too.
    if ((pw > ph) != (width > height)) std::swap(pw, ph);
    // Nothing can be compared with a side of 0. The check must stand before the divisions by pw
    // and ph.
    if (pw == 0 || ph == 0) return crop;
    const W w = width, h = height;
    // True when the page is wider in proportion than the picture, so rows are cut. A tie goes to
    // the other branch and costs columns.
    if (h * pw > w * ph) {
        // The 3 is added after truncation, so at least 3 rows go. An odd count takes the extra row
        // from the top: 17 becomes 9 and 8.
        const W x = h - (w * ph / pw) + 3;
        crop.top += int32_t(x - x / 2);
        crop.bottom -= int32_t(x / 2);
    } else {
        // The same for columns. An exact match, 160 x 120 against 500 x 375, gives 160 - 160 + 3 =
        // 3: 2 off the left and 1 off the right.
        const W x = w - (h * pw / ph) + 3;
        crop.left += int32_t(x - x / 2);
        crop.right -= int32_t(x / 2);
    }
    return crop;
}

// Runs through 10 * 10 * 7 * 4 * 8 * 8 = 179200 combinations and compares all four edges. It
// exists only where the compiler has __int128.
TEST(CropExtremes, AgreesWithWideIntegersOnAGrid) {
    const int32_t sides[] = {1, 2, 3, 119, 160, 4000, 65535, 1 << 20, kI32 - 1, kI32};
    const uint32_t rawSides[] = {0, 1, 100, 2848, 4288, 1u << 31, kU32};
    const uint32_t parts[] = {0, 1, 3, 10, 300, 72000, 1u << 31, kU32};
    for (int32_t w : sides)
        for (int32_t h : sides)
            for (uint32_t rw : rawSides)
                for (uint32_t rh : {0u, 7u, 2848u, kU32})
                    for (uint32_t n : parts)
                        for (uint32_t d : parts) {
                            // The vertical resolution is the horizontal one upside down, which
                            // pulls the two physical sides far apart. With n = 0 the vertical
                            // denominator is 0, so the physical height is 0 and the picture must
                            // stay whole; d = 0 is replaced to keep the numerator above zero.
                            const nef::TiffPage page = LargestPage(rw, rh, {n, d}, {d ? d : 1, n});
                            const nef::CropRect got = nef::CropToProportions(w, h, page);
                            const nef::CropRect want = WideReference(w, h, page);
                            // ASSERT ends the test at the first mismatch, as a broken rule would
                            // otherwise report thousands of them.
                            ASSERT_TRUE(got.left == want.left && got.top == want.top && got.right == want.right &&
                                        got.bottom == want.bottom)
                                << w << "x" << h << " of " << rw << "x" << rh << " at " << n << "/" << d;
                        }
}
#endif

// --- Failures ----------------------------------------------------------------

void ExpectUntouched(const Loaded& l) {
    // Expects the caller to have put -5 and -6 into the image's size before the load. The tests do
    // not set the -7 corners, so these are the values a new Loaded starts with.
    EXPECT_FALSE(l.ok);
    EXPECT_FALSE(l.image.pixels);
    EXPECT_EQ(l.image.width, -5);
    EXPECT_EQ(l.image.height, -6);
    ExpectCrop(l.crop, -7, -7, -7, -7);
}

struct NoPictureCase {
    const char* name;
    Bytes file;
    nef::LoadFailure failure;
};
PM_PRINT_BY_NAME(NoPictureCase)

Bytes RawOnly() {
    // Leaves the raw page as the one image in the file, which the reader does not offer as a
    // picture.
    NefOptions o;
    o.thumbnail = o.preview = false;
    return fixtures::MakeNef(o);
}

// The directory is in order and just the header's number differs from TIFF's 42, so the refusal
// has to come from the header check.
Bytes BadMagic() {
    TiffBuilder b(ByteOrder::Little);
    b.AddDirectory().Long(256, {4}).Long(257, {4});
    b.Magic(43);
    return b.Build();
}

class NoPicture : public ::testing::TestWithParam<NoPictureCase> {};

// Goes through both ways in, by path and by stream, and both search directions, because each has
// to report the failure and keep its hands off the output.
TEST_P(NoPicture, BothDirectionsFailAndTouchNothing) {
    for (bool smallFirst : {true, false}) {
        EXPECT_EQ(GetParam().failure, Load(GetParam().file, smallFirst).failure);
        // LoadPreview hands out nothing and leaves the caller's values.
        fixtures::TempFile tmp(GetParam().file);
        Loaded fromPath, fromStream;
        // Negative sizes cannot come from a decoded picture, so any write to the output is
        // noticed, even one of zeros.
        fromPath.image.width = fromStream.image.width = -5;
        fromPath.image.height = fromStream.image.height = -6;
        EXPECT_FALSE(nef::LoadPreview(tmp.c_str(), smallFirst, fromPath.image, fromPath.crop));
        ExpectUntouched(fromPath);
        MemStream in(GetParam().file);
        EXPECT_FALSE(nef::LoadPreview(in, smallFirst, fromStream.image, fromStream.crop));
        ExpectUntouched(fromStream);
    }
}

// HeaderOnly stops one byte short of the eight-byte header. Byte order and magic are there, so it
// counts as TIFF and fails for want of a picture, while the empty file is no TIFF at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoPicture,
    ::testing::Values(NoPictureCase{"RawOnly", RawOnly(), nef::LoadFailure::NoPicture},
                      NoPictureCase{"MagicNot42", BadMagic(), nef::LoadFailure::NotTiff},
                      NoPictureCase{"HeaderOnly", {'I', 'I', 42, 0, 8, 0, 0}, nef::LoadFailure::NoPicture},
                      NoPictureCase{"Empty", {}, nef::LoadFailure::NotTiff},
                      // A JPEG file is a picture (jpegfile_test.cpp); other formats are not.
                      NoPictureCase{"APngFile", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13},
                                    nef::LoadFailure::NotTiff}),
    testsupport::ByName());

// A file that cannot be opened is reported as NoPicture, the same reason as for a file without a
// decodable picture.
TEST(NoPictureFile, MissingPath) {
    Loaded l;
    l.image.width = -5;
    l.image.height = -6;
    EXPECT_EQ(nef::LoadFailure::NoPicture, nef::LoadPicture("no such folder/no such file.nef", {}).failure);
    EXPECT_FALSE(nef::LoadPreview("no such folder/no such file.nef", false, l.image, l.crop));
    ExpectUntouched(l);
}

// Bytes whose reads find the heap exhausted.
class ExhaustedSource : public pmstd::memorysource {
public:
    using pmstd::memorysource::memorysource;
    // The exception rises out of the read itself, in the middle of the reader's work, rather than
    // from an allocation the test would have to provoke.
    size_t readAt(uint64_t, void*, size_t) override { throw std::bad_alloc(); }
};

// LoadPicture must turn std::bad_alloc into a reason, and LoadPreview into false with its outputs
// unchanged. An exception that escaped would fail the test.
TEST(NoPictureFile, MemoryRunningOutIsReportedNotThrown) {
    const Bytes file = fixtures::MakeNef(NefOptions{});
    ExhaustedSource bytes(file.data(), file.size());
    {
        pmstd::ifstream in(bytes);
        EXPECT_EQ(nef::LoadFailure::OutOfMemory, nef::LoadPicture(in, {nef::Which::Smallest}).failure);
    }
    // A new stream, so that an error state left by the first load cannot be what makes this one
    // fail.
    pmstd::ifstream in(bytes);
    Loaded l;
    l.image.width = -5;
    l.image.height = -6;
    EXPECT_FALSE(nef::LoadPreview(in, true, l.image, l.crop));
    ExpectUntouched(l);
}

// The list is kept by hand: a reason added to LoadFailure is not tested until it is added here as
// well.
TEST(NoPictureFile, EveryReasonHasOneLineOfText) {
    using nef::LoadFailure;
    for (LoadFailure f : {LoadFailure::None, LoadFailure::NotTiff, LoadFailure::NoPicture, LoadFailure::PastLimit,
                          LoadFailure::OutOfMemory, LoadFailure::NoFit}) {
        const std::string text = nef::Describe(f);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(std::string::npos, text.find('\n'));
    }
    EXPECT_STREQ("not a TIFF-structured file", nef::Describe(LoadFailure::NotTiff));
    EXPECT_STREQ("no picture in the file can be decoded", nef::Describe(LoadFailure::NoPicture));
}

TEST(PreviewSearch, PageWithoutSizeIsSkipped) {
    // An uncompressed page of width 0 sorts first (no image bytes) and is no
    // picture; the thumbnail behind it is.
    NefOptions o = Options(ByteOrder::Big);
    o.preview = o.raw = false;
    NefLayout n = fixtures::MakeNefLayout(o);
    fixtures::Directory& empty = n.builder.AddDirectory();
    // Width 0 times 50 rows makes no image bytes, although the remaining tags describe an 8-bit
    // RGB page.
    empty.Long(256, {0}).Long(257, {50}).Short(258, {8, 8, 8}).Short(262, {2}).Short(277, {3}).Long(273, {8});
    // Linked behind the thumbnail, so the file's order is the reverse of the order by size that
    // the search goes by.
    n.builder.dir(n.ifd0).Next(empty.ref());
    Loaded l = Load(n.builder.Build(), true);
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.image.width, 160);
    ExpectUpright(l.image, 0);
}

TEST(PreviewSearch, SizeWithoutReadableStripsIsBlack) {
    NefOptions o = Options(ByteOrder::Big);
    o.preview = o.raw = false;
    NefLayout n = fixtures::MakeNefLayout(o);
    // The strip offset lies far beyond the end of the file. The page still has a valid size, so
    // the load succeeds with zeroed pixels instead of moving on or failing.
    n.builder.dir(n.ifd0).Long(273, {0x7FFFFFF0u});
    Loaded l = Load(n.builder.Build(), true);
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.image.width, 160);
    ASSERT_EQ(l.image.height, 120);
    for (uint64_t i = 0; i < l.image.Stride() * 120; ++i) ASSERT_EQ(l.image.pixels[i], 0) << i;
}

TEST(PreviewSearch, SizeScanIntoTheEndKeepsLaterPages) {
    // The preview's tag 513 points at a segment whose length runs past the
    // end of the file. Measuring it must not spoil the directories read
    // after it (the raw page) nor the thumbnail's strips.
    NefOptions o = Options(ByteOrder::Big);
    NefLayout n = fixtures::MakeNefLayout(o);
    // A JPEG start marker, then an APP1 segment that claims 65535 bytes, with the file ending
    // straight after the length.
    fixtures::Ref endless = n.builder.AddBlob(Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xFF});
    n.builder.dir(n.preview).Offsets(513, {endless});
    Bytes f = n.builder.Build();
    // Makes sure that the six bytes really end the file. With anything behind them the scan might
    // not reach the end, and the test would prove less.
    ASSERT_EQ(n.builder.OffsetOf(endless) + 6, f.size());

    MemStream in(f);
    pmstd::TiffHeader h = pmstd::ReadTiffHeader(in);
    nef::PageList pages;
    nef::ReadPageList(in, h, pages);
    // The pages are in reading order here: thumbnail, preview, raw. A preview width of 0 means it
    // could not be measured, and the raw page's values show that the stream could still be read
    // afterwards.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[1]->width, 0u);
    EXPECT_EQ(pages[2]->width, 3008u);
    EXPECT_EQ(pages[2]->compression, 34713);

    // The preview cannot be decoded, so the thumbnail is the answer even with the largest asked
    // for. Its crop is the usual one, which needs the raw page to have been read intact.
    Loaded l = Load(f, false);
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.image.width, 160);
    ExpectUpright(l.image, 0);
    ExpectCrop(l.crop, 0, 9, 160, 112);
}

// --- The page list -----------------------------------------------------------

size_t PageCount(const Bytes& f, ByteOrder order = ByteOrder::Big) {
    // Reads the directories without decoding a picture. The header is checked first, so that a
    // badly built file is not mistaken for a wrong count; order is what the header must state, not
    // a setting for the reader.
    MemStream in(f);
    pmstd::TiffHeader h = pmstd::ReadTiffHeader(in);
    EXPECT_TRUE(h.valid);
    EXPECT_EQ(h.bigEndian, order == ByteOrder::Big);
    nef::PageList pages;
    nef::ReadPageList(in, h, pages);
    return pages.size();
}

// A chain of n small directories; the first one's SubIFDs given as indices
// into the chain's extra directories (made on demand) or literal offsets.
struct Chain {
    TiffBuilder b{ByteOrder::Big};
    std::vector<fixtures::Ref> dirs;
    // Directory i is i + 1 pixels wide and 1 high, and is linked from the one before it. The last
    // one ends the chain until a test points it elsewhere.
    explicit Chain(size_t n) {
        for (size_t i = 0; i < n; ++i) {
            fixtures::Directory& d = b.AddDirectory();
            d.Long(256, {uint64_t(i + 1)}).Long(257, {1});
            if (i > 0) b.dir(dirs.back()).Next(d.ref());
            dirs.push_back(d.ref());
        }
    }
    // Nothing links to the new directory, so it adds to the count only once a test points a tag or
    // a next offset at it.
    fixtures::Ref Extra() {
        fixtures::Directory& d = b.AddDirectory();
        d.Long(256, {7}).Long(257, {7});
        return d.ref();
    }
};

TEST(PageList, ChainAndSubImages) {
    Chain c(3);
    c.b.dir(c.dirs[0]).Offsets(330, {c.Extra(), c.Extra()});
    EXPECT_EQ(PageCount(c.b.Build()), 5u);
}

// Tag 330 is rewritten with the IFD field type in place of the fixture's own. The three pages, and
// the preview among them, must be found in both byte orders.
TEST(PageList, SubImagesAsIfdType) {
    for (ByteOrder order : {ByteOrder::Big, ByteOrder::Little}) {
        NefOptions o = Options(order);
        NefLayout n = fixtures::MakeNefLayout(o);
        n.builder.dir(n.ifd0).Numbers(330, fixtures::kOffset, {Word::OffsetOf(n.preview), Word::OffsetOf(n.raw)});
        Bytes f = n.builder.Build();
        EXPECT_EQ(PageCount(f, order), 3u) << OrderName(order);
        Loaded l = Load(f, false);
        ASSERT_TRUE(l.ok);
        EXPECT_EQ(l.image.width, 640);
    }
}

// The second sub-image stands behind the 0 and is not read: three chained directories and one
// sub-image make 4.
TEST(PageList, ZeroEndsTheSubImageList) {
    Chain c(3);
    fixtures::Ref a = c.Extra(), b = c.Extra();
    c.b.dir(c.dirs[0]).Long(330, {Word::OffsetOf(a), 0, Word::OffsetOf(b)});
    EXPECT_EQ(PageCount(c.b.Build()), 4u);
}

// Counts the two chained directories and sub. A sub-image's own sub-images, its next link and the
// second directory's sub-images are not followed, so subsub and later stay out.
TEST(PageList, OnlyTheFirstDirectorysSubImages) {
    Chain c(2);
    fixtures::Ref sub = c.Extra(), subsub = c.Extra(), later = c.Extra();
    c.b.dir(c.dirs[0]).Offsets(330, {sub});
    c.b.dir(sub).Offsets(330, {subsub});
    c.b.dir(c.dirs[1]).Offsets(330, {later});
    c.b.dir(sub).Next(later);
    EXPECT_EQ(PageCount(c.b.Build()), 3u);
}

// The pages field counts distinct directories, however many links lead to them.
struct LoopCase {
    const char* name;
    size_t chain;
    int loopTo;              // index the last directory's next points at; -1 none
    std::vector<int> subs;   // SubIFDs of the first: chain indices
    size_t pages;
};
PM_PRINT_BY_NAME(LoopCase)

class PageLoops : public ::testing::TestWithParam<LoopCase> {};

// A directory reached a second time must neither count again nor keep the walk going. BackToMiddle
// has four directories, the last leading to the second, and gives 4.
TEST_P(PageLoops, WalkEnds) {
    const LoopCase& c = GetParam();
    Chain ch(c.chain);
    if (c.loopTo >= 0) ch.b.dir(ch.dirs.back()).Next(ch.dirs[size_t(c.loopTo)]);
    std::vector<fixtures::Ref> subs;
    for (int i : c.subs) subs.push_back(ch.dirs[size_t(i)]);
    // With no sub-images the tag is left out, rather than written with an empty list.
    if (!subs.empty()) ch.b.dir(ch.dirs[0]).Offsets(330, subs);
    EXPECT_EQ(PageCount(ch.b.Build()), c.pages);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageLoops,
    ::testing::Values(LoopCase{"SelfLoop", 1, 0, {}, 1}, LoopCase{"BackToFirst", 3, 0, {}, 3},
                      LoopCase{"BackToMiddle", 4, 1, {}, 4},
                      LoopCase{"SubImageIsTheFirst", 1, -1, {0, 0, 0}, 1},
                      LoopCase{"SubImagesAreTheChain", 3, -1, {1, 2, 1}, 3},
                      // Directories per file are bounded (long chains alone: tests/limits),
                      // and sub-images that repeat the chain count once.
                      LoopCase{"LongChainWithSubImages", 70, -1, {1, 2}, nef::ReaderLimits::maxPages}),
    testsupport::ByName());

// The first directory follows itself and the preview leads back to it. Both search directions must
// still end and find the same pictures as in a file without loops.
TEST(PageList, LoopingNefStillLoads) {
    NefOptions o = Options(ByteOrder::Little);
    NefLayout n = fixtures::MakeNefLayout(o);
    n.builder.dir(n.ifd0).Next(n.ifd0);
    n.builder.dir(n.preview).Next(n.ifd0);
    Bytes f = n.builder.Build();
    Loaded small = Load(f, true), large = Load(f, false);
    ASSERT_TRUE(small.ok);
    EXPECT_EQ(small.image.width, 160);
    ASSERT_TRUE(large.ok);
    EXPECT_EQ(large.image.width, 640);
}

// Four threads load the same path five times each. Results are counted in the threads and checked
// after the join, so a load that fails or differs shows as a count below 5.
TEST(PreviewThreads, ConcurrentLoadsAgree) {
    NefOptions o = Options(ByteOrder::Big);
    o.orientation = 8;
    fixtures::TempFile f(fixtures::MakeNef(o));
    imaging::DecodedImage reference;
    nef::CropRect refCrop;
    ASSERT_TRUE(nef::LoadPreview(f.c_str(), false, reference, refCrop));
    const size_t bytes = reference.Stride() * uint64_t(reference.height);
    // One element per thread, so no lock is needed. This holds for int but not for
    // std::vector<bool>, whose elements share bytes.
    std::vector<int> same(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                imaging::DecodedImage img;
                nef::CropRect crop;
                // Small and large loads alternate, and neighbouring threads are offset by one, so
                // both kinds tend to run at the same time.
                bool ok = nef::LoadPreview(f.c_str(), (i + t) % 2 == 1, img, crop);
                if (!ok) continue;
                if ((i + t) % 2 == 1) {
                    // Small loads are checked by their size alone: orientation 8 turns 160 x 120
                    // into 120 x 160. The large ones are compared with the reference byte for
                    // byte.
                    same[t] += img.width == 120 && img.height == 160;
                } else {
                    same[t] += img.width == reference.width && crop.left == refCrop.left &&
                               std::memcmp(img.pixels.get(), reference.pixels.get(), bytes) == 0;
                }
            }
        });
    }
    // The counts may be read only after all threads have finished; the threads also use the
    // reference picture and the file by reference.
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(same[t], 5) << "thread " << t;
}

}  // namespace
}  // namespace nef_test
