// Thumbnails of JPEG pictures decoded at a DCT scale: the size, crop and
// orientation of the full-size path, and pixels close to it.
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "imaging/fit.h"
#include "imaging/resample.h"
#include "nef/thumbnail.h"
#include "nef_test_util.h"

namespace nef_test {
namespace {

// The thumbnail as it was made before reduced decoding: the full-size
// picture reduced by area averaging.
imaging::DecodedImage FullSizeThumbnail(const Bytes& file, int32_t box, nef::Which which) {
    pmstd::memorysource bytes(file.data(), file.size());
    pmstd::ifstream in(bytes);
    const nef::Picture f = nef::LoadPicture(in, {which, box, box});
    if (f.failure != nef::LoadFailure::None) return {};
    return imaging::Resample(f.image.View(), f.source, f.fit.width, f.fit.height);
}

// The tool's and the extension's thumbnail (ForBox); for the largest
// picture, as Glimpser draws its canvas: decoded at an M/8 scale, then
// reduced into memory of the caller's.
imaging::DecodedImage Thumbnail(const Bytes& file, int32_t box, nef::Which which) {
    pmstd::memorysource bytes(file.data(), file.size());
    pmstd::ifstream in(bytes);
    if (which == nef::Which::ForBox) return nef::MakeThumbnail(in, box, box).image;
    const nef::Picture f = nef::LoadPicture(in, {which, box, box, nef::Decode::EighthsForBox});
    if (f.failure != nef::LoadFailure::None) return {};
    imaging::DecodedImage out;
    out.width = f.fit.width;
    out.height = f.fit.height;
    out.pixels.reset(static_cast<uint8_t*>(std::calloc(out.Stride() * uint64_t(out.height), 1)));
    if (!nef::ReduceInto(f, imaging::PixelTarget{out.pixels.get(), out.width, out.height, out.Stride(), 3})) return {};
    return out;
}

double Psnr(const imaging::DecodedImage& a, const imaging::DecodedImage& b) {
    double squares = 0;
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width * 3; ++x) {
            const double d = double(a.pixels[y * a.Stride() + x]) - double(b.pixels[y * b.Stride() + x]);
            squares += d * d;
        }
    const double mse = squares / (double(a.width) * a.height * 3);
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Both picks: the thumbnail's, and the largest picture as Glimpser takes it.
void ExpectCloseToFullSize(const std::string& name, const Bytes& file, int32_t box) {
    for (nef::Which which : {nef::Which::ForBox, nef::Which::Largest}) {
        SCOPED_TRACE(name + " in a " + std::to_string(box) + " box" +
                     (which == nef::Which::Largest ? ", largest picture" : ""));
        const imaging::DecodedImage want = FullSizeThumbnail(file, box, which);
        const imaging::DecodedImage got = Thumbnail(file, box, which);
        ASSERT_TRUE(want);
        ASSERT_TRUE(got);
        ASSERT_EQ(got.width, want.width);
        ASSERT_EQ(got.height, want.height);
        EXPECT_GE(Psnr(got, want), 35.0);
    }
}

TEST(ReducedDecode, ScaleJustCoversTheFit) {
    struct Case {
        int32_t width, height, box, denominator;
    };
    const Case cases[] = {
        {3008, 2000, 256, 8},   // 376x250 covers 256x170
        {4288, 2848, 256, 8},
        {8256, 5504, 1024, 8},  // 1032x688 covers 1024x682
        {2000, 3008, 256, 8},   // upright: the same rule turned
        {640, 424, 256, 2},     // 320x212 covers 256x169; 160x106 does not
        {3008, 2000, 1024, 2},  // 1504x1000 covers 1024x680; 752x500 does not
        {3008, 2000, 510, 4},   // 752x500 covers 510x339
        {2041, 2041, 256, 8},   // libjpeg rounds 255.1 up to 256
        {2040, 2040, 256, 4},   // 255
        {200, 100, 256, 1},     // smaller than the box: enlarged from full size
    };
    for (const Case& c : cases)
        EXPECT_EQ(imaging::DctDenominatorFor(c.width, c.height, c.box, c.box), c.denominator)
            << c.width << "x" << c.height << " in " << c.box;
}

// The finer scales the thumbnails and the canvas decode at: M/8 between
// the powers of two, the same rounding up, the fit either way round.
TEST(ReducedDecode, EighthsJustCoverTheFit) {
    struct Case {
        int32_t width, height, box, eighths;
    };
    const Case cases[] = {
        {3008, 2000, 1024, 3},  // 1128x750 covers 1024x680; 2/8 gives 752x500
        {4288, 2848, 1024, 2},  // 1072x712: the quarter is already the finest
        {3008, 2000, 256, 1},
        {2000, 3008, 1024, 3},  // upright
        {3008, 2000, 1504, 4},  // 1504x1000: exactly the box is enough
        {3008, 2000, 1505, 5},
        {1000, 1000, 600, 5},   // 625; 4/8 gives 500
        {2001, 1337, 1024, 5},  // 1251 (1250.6 rounded up) covers 1024
        {600, 400, 600, 8},     // as large as the box: the full size
        {200, 100, 256, 8},     // smaller than the box: the full size
        {0, 100, 256, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(imaging::DctEighthsFor(c.width, c.height, c.box, c.box), c.eighths)
            << c.width << "x" << c.height << " in " << c.box;
}

// Which scale each caller's request decodes at: the thumbnail's and the
// canvas's the finer M/8, the imaging component's frames a power of two.
TEST(ReducedDecode, ThumbnailsDecodeAtEighthsFramesAtPowersOfTwo) {
    fixtures::NefOptions o;
    o.previewWidth = 3008;
    o.previewHeight = 2000;
    const Bytes file = fixtures::MakeNef(o);
    struct Case {
        nef::PictureRequest request;
        int32_t width, height;
    };
    const Case cases[] = {
        {nef::ThumbnailRequest(1024, 1024), 1128, 750},
        {{nef::Which::Largest, 1024, 1024, nef::Decode::EighthsForBox}, 1128, 750},
        {{nef::Which::Largest, 1024, 1024, nef::Decode::ReducedForBox}, 1504, 1000},
    };
    for (const Case& c : cases) {
        pmstd::memorysource bytes(file.data(), file.size());
        pmstd::ifstream in(bytes);
        const nef::Picture p = nef::LoadPicture(in, c.request);
        ASSERT_EQ(p.failure, nef::LoadFailure::None);
        EXPECT_EQ(p.image.width, c.width);
        EXPECT_EQ(p.image.height, c.height);
        EXPECT_EQ(p.fullWidth, 3008);
    }
}

// Pattern previews of several sizes, both orientations of the picture and
// the main page turned: the reduced thumbnail keeps the full-size one's size
// and stays within 35 dB of its pixels.
TEST(ReducedDecode, FixturesStayCloseToFullSize) {
    struct Case {
        const char* name;
        uint32_t width, height;
        int orientation;
    };
    const Case cases[] = {{"Landscape", 3008, 2000, 1}, {"Portrait", 2000, 3008, 1},
                          {"TurnedRight", 3008, 2000, 6}, {"HalfTurn", 2240, 1488, 3},
                          {"OddSides", 2001, 1337, 1}};
    for (const Case& c : cases) {
        fixtures::NefOptions o;
        o.previewWidth = c.width;
        o.previewHeight = c.height;
        o.orientation = c.orientation;
        const Bytes file = fixtures::MakeNef(o);
        for (int32_t box : {96, 200, 256, 510, 1024}) ExpectCloseToFullSize(c.name, file, box);
    }
}

TEST(ReducedDecode, CameraPicturesStayCloseToFullSize) {
    const std::string folder = std::string(PIXMOOR_CORPUS_DIR) + "/camera-jpeg";
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus folder camera-jpeg";
    const std::vector<fixtures::PhotoNef> nefs = fixtures::CameraPhotoNefs(folder);
    ASSERT_FALSE(nefs.empty());
    for (const fixtures::PhotoNef& nef : nefs)
        for (int32_t box : {96, 180, 256, 510, 1024}) ExpectCloseToFullSize(nef.name, nef.file, box);
}

}  // namespace
}  // namespace nef_test
