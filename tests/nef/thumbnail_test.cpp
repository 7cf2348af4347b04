// The one thumbnail path: which picture for which box, the clipped crop, the
// fitted size and the reduction, as one table over fixture NEFs.
#include <gtest/gtest.h>

#include <string>

#include "nef/thumbnail.h"
#include "nef_test_util.h"

namespace nef_test {
namespace {

using nef::LoadFailure;
using nef::Which;

// Builds fixture NEF files and checks which embedded picture is taken, which part of it is used
// and how large it comes out. Each row of kFitCases goes through LoadPicture for its rectangles
// and, where the row allows it, through MakeThumbnail, whose result must have exactly the fitted
// size. A separate table covers the failure reasons, and SourceArea is checked by itself with no
// file involved. Expected rectangles are x, y, width, height.
void ExpectRect(const imaging::Rect& r, int32_t x, int32_t y, int32_t w, int32_t h) {
    EXPECT_EQ(x, r.x);
    EXPECT_EQ(y, r.y);
    EXPECT_EQ(w, r.width);
    EXPECT_EQ(h, r.height);
}

fixtures::NefOptions GreyThumbnail() {
    fixtures::NefOptions o;
    o.thumbSamples = 1;  // grey thumbnail, colour preview: tells which was taken
    return o;
}

// The crop is worked out after turning: the stored 160x120 becomes 120x160 and the source is {9,
// 0, 103, 160}. Turning the stored rows 9 to 111 instead would put them at columns 8 to 110, so a
// change in the order of these steps shows up here.
fixtures::NefOptions Turned() {
    fixtures::NefOptions o = GreyThumbnail();
    o.orientation = 6;
    return o;
}

fixtures::NefOptions TinyThumbnailOnly() {
    // Cropped to 3:2, a 4x2 thumbnail loses all 4 columns.
    fixtures::NefOptions o;
    o.thumbWidth = 4;
    o.thumbHeight = 2;
    o.preview = false;
    return o;
}

fixtures::NefOptions RawOnly() {
    fixtures::NefOptions o;
    o.thumbnail = o.preview = false;
    return o;
}

struct FitCase {
    const char* name;
    fixtures::NefOptions options;
    int32_t boxWidth, boxHeight;
    // ForBox takes the thumbnail up to a box width of 160 and the preview from 161. The height has
    // no say: a 160x400 box still gets the thumbnail.
    Which which;
    LoadFailure failure;
    bool grey;              // the grey thumbnail, not the colour preview
    imaging::Rect source;   // in the upright picture
    // Where the crop lands in the box, centred, with fractions dropped. For 160x103 in a 96 pixel
    // box, the height is 103 * 96 / 160 = 61 and y is (96 - 61) / 2 = 17. Empty when there is no
    // box or no picture.
    imaging::Rect fit;
};
PM_PRINT_BY_NAME(FitCase)

// The raw page (3008x2000 at 300 dpi) sets the proportions: the 160x120
// thumbnail is cropped to rows 9 to 111, the 640x424 preview to columns 3 to 636.
const FitCase kFitCases[] = {
    {"Box96", GreyThumbnail(), 96, 96, Which::ForBox, LoadFailure::None, true, {0, 9, 160, 103}, {0, 17, 96, 61}},
    {"Box32", GreyThumbnail(), 32, 32, Which::ForBox, LoadFailure::None, true, {0, 9, 160, 103}, {0, 6, 32, 20}},
    {"Box120", GreyThumbnail(), 120, 120, Which::ForBox, LoadFailure::None, true, {0, 9, 160, 103}, {0, 21, 120, 77}},
    {"Box160IsStillSmall", GreyThumbnail(), 160, 160, Which::ForBox, LoadFailure::None, true, {0, 9, 160, 103},
     {0, 28, 160, 103}},
    {"Box161TakesThePreview", GreyThumbnail(), 161, 161, Which::ForBox, LoadFailure::None, false, {3, 0, 634, 424},
     {0, 27, 161, 107}},
    {"Box256", GreyThumbnail(), 256, 256, Which::ForBox, LoadFailure::None, false, {3, 0, 634, 424},
     {0, 42, 256, 171}},
    {"WidthDecidesThePick", GreyThumbnail(), 160, 400, Which::ForBox, LoadFailure::None, true, {0, 9, 160, 103},
     {0, 148, 160, 103}},
    {"LargestInASmallBox", GreyThumbnail(), 96, 96, Which::Largest, LoadFailure::None, false, {3, 0, 634, 424},
     {0, 16, 96, 64}},
    {"ViewerCanvas", GreyThumbnail(), 510, 510, Which::Largest, LoadFailure::None, false, {3, 0, 634, 424},
     {0, 84, 510, 341}},
    {"TurnedThumbnail", Turned(), 96, 96, Which::ForBox, LoadFailure::None, true, {9, 0, 103, 160}, {17, 0, 61, 96}},
    {"TurnedPreview", Turned(), 256, 256, Which::ForBox, LoadFailure::None, false, {0, 3, 424, 634},
     {42, 0, 171, 256}},
    {"CropWithoutAreaTakesTheWhole", TinyThumbnailOnly(), 96, 96, Which::ForBox, LoadFailure::None, false,
     {0, 0, 4, 2}, {0, 24, 96, 48}},
    {"NoPicture", RawOnly(), 96, 96, Which::ForBox, LoadFailure::NoPicture, false, {}, {}},
    {"NoBoxNoFit", GreyThumbnail(), 0, 0, Which::Largest, LoadFailure::None, false, {3, 0, 634, 424}, {}},
    {"BoxOfZero", GreyThumbnail(), 0, 96, Which::ForBox, LoadFailure::NoPicture, false, {}, {}},
    {"NegativeBox", GreyThumbnail(), 96, -1, Which::ForBox, LoadFailure::NoPicture, false, {}, {}},
    {"BoxTooLarge", GreyThumbnail(), nef::kMaxBox + 1, 96, Which::Largest, LoadFailure::NoPicture, false, {}, {}},
    {"LargestBox", GreyThumbnail(), nef::kMaxBox, nef::kMaxBox, Which::Largest, LoadFailure::None, false,
     {3, 0, 634, 424}, {0, 5427, 32767, 21913}},
};

class Fitted : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fitted, PictureCropAndFit) {
    const FitCase& c = GetParam();
    const Bytes file = fixtures::MakeNef(c.options);
    {
        MemStream in(file);
        const nef::Picture f = nef::LoadPicture(in, {c.which, c.boxWidth, c.boxHeight});
        EXPECT_EQ(c.failure, f.failure);
        if (c.failure != LoadFailure::None) {
            EXPECT_FALSE(f.image);
            return;
        }
        ASSERT_TRUE(f.image);
        ExpectRect(f.source, c.source.x, c.source.y, c.source.width, c.source.height);
        ExpectRect(f.fit, c.fit.x, c.fit.y, c.fit.width, c.fit.height);
        // Despite its name this is the pixel a quarter of the way into the crop: for {3, 0, 634,
        // 424} it is (161, 106). Equal channels mean the one-sample thumbnail was used.
        const Rgb centre = PixelAt(f.image, f.source.x + f.source.width / 4, f.source.y + f.source.height / 4);
        EXPECT_EQ(c.grey, centre.r == centre.g && centre.g == centre.b) << Describe(centre);
    }
    // MakeThumbnail is given a box but no Which, so rows asking for Largest cannot be compared
    // with it. The width limit keeps huge reductions out of the test.
    if (c.which != Which::ForBox || c.fit.width > 1024) return;
    // The thumbnail is the same picture reduced to exactly the fitted size.
    MemStream in(file);
    const nef::Picture t = nef::MakeThumbnail(in, c.boxWidth, c.boxHeight);
    EXPECT_EQ(LoadFailure::None, t.failure);
    ASSERT_TRUE(t.image);
    // The result holds the fitted picture alone, without the margins of the box: Box96 gives
    // 96x61, and fit.x and fit.y play no part.
    EXPECT_EQ(c.fit.width, t.image.width);
    EXPECT_EQ(c.fit.height, t.image.height);
    if (c.options.orientation == 1 && !c.grey) ExpectUpright(t.image, 24);
}

INSTANTIATE_TEST_SUITE_P(Cases, Fitted, ::testing::ValuesIn(kFitCases),
                         testsupport::ByName());

TEST(Thumbnail, FailuresGiveNoPictureAndTheReason) {
    struct Case {
        const char* name;
        Bytes file;
        int32_t box;
        LoadFailure failure;
    };
    fixtures::NefOptions tall;  // 4x400 after the crop is skipped: too narrow for a 16 pixel box
    // Bringing 400 rows down to 16 is a scale of 1/25, so 2 columns come to 0.08 and the fitted
    // width drops to zero.
    tall.thumbWidth = 2;
    tall.thumbHeight = 400;
    tall.preview = false;
    tall.raw = false;
    const Case cases[] = {
        {"not TIFF", fixtures::Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, 96, LoadFailure::NotTiff},
        {"no picture", fixtures::MakeNef(RawOnly()), 96, LoadFailure::NoPicture},
        {"box of 0", fixtures::MakeNef(GreyThumbnail()), 0, LoadFailure::NoPicture},
        {"fit without area", fixtures::MakeNef(tall), 16, LoadFailure::NoFit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemStream in(c.file);
        const nef::Picture t = nef::MakeThumbnail(in, c.box, c.box);
        EXPECT_EQ(c.failure, t.failure);
        EXPECT_FALSE(t.image);
    }
}

TEST(SourceArea, CropIsClippedToThePicture) {
    struct Case {
        const char* name;
        // Given as left, top, right, bottom, while area is x, y, width, height: {10, 5, 150, 100}
        // becomes {10, 5, 140, 95}. A crop that is empty or misses the picture falls back to the
        // whole 160x120.
        nef::CropRect crop;
        imaging::Rect area;
    };
    const Case cases[] = {
        {"inside", {10, 5, 150, 100}, {10, 5, 140, 95}},
        {"zero right and bottom are the edges", {10, 5, 0, 0}, {10, 5, 150, 115}},
        {"past every edge", {-5, -5, 200, 200}, {0, 0, 160, 120}},
        {"past the right edge", {150, 0, 400, 120}, {150, 0, 10, 120}},
        {"no area", {10, 10, 5, 5}, {0, 0, 160, 120}},
        {"outside", {200, 0, 300, 120}, {0, 0, 160, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const imaging::Rect r = nef::SourceArea(c.crop, 160, 120);
        ExpectRect(r, c.area.x, c.area.y, c.area.width, c.area.height);
    }
}

}  // namespace
}  // namespace nef_test
