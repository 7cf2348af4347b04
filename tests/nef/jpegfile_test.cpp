// Files named .nef that are JPEG files: the whole file is the one picture,
// turned by its EXIF segment's orientation.
#include "nef/jpegfile.h"

#include "nef_test_util.h"

namespace nef_test {
namespace {

using fixtures::JpegFileOptions;
using Damage = fixtures::JpegFileOptions::Damage;

// Largest difference allowed in each colour channel, as JPEG does not keep colours exactly.
constexpr int kJpegTolerance = 24;

JpegFileOptions WithExif() { return JpegFileOptions(); }
JpegFileOptions WithoutExif() {
    JpegFileOptions o;
    o.exif = false;
    return o;
}
JpegFileOptions Damaged(Damage damage) {
    JpegFileOptions o;
    o.damage = damage;
    return o;
}

struct Case {
    const char* name;
    JpegFileOptions options;
    bool picture;
    bool turned;  // by the orientation 6 of the EXIF segment
};

class JpegFile : public ::testing::TestWithParam<Case> {};

// With a single picture in the file, smallest and largest must give the same result, and the crop
// must be the whole of it.
TEST_P(JpegFile, IsOnePictureBothWays) {
    const Case& c = GetParam();
    const Bytes file = fixtures::MakeJpegFile(c.options);
    for (bool smallFirst : {true, false}) {
        SCOPED_TRACE(smallFirst ? "smallest first" : "largest first");
        Loaded l = Load(file, smallFirst);
        if (!c.picture) {
            EXPECT_EQ(nef::LoadFailure::NoPicture, l.failure);
            EXPECT_FALSE(l.image.pixels);
            continue;
        }
        ASSERT_TRUE(l.ok) << nef::Describe(l.failure);
        if (c.turned) {
            // Orientation 6 is a quarter turn, so the stored 640 x 424 comes out as 424 x 640.
            ASSERT_EQ(424, l.image.width);
            ASSERT_EQ(640, l.image.height);
            ExpectTurnedClockwise(l.image, kJpegTolerance);
        } else {
            ASSERT_EQ(640, l.image.width);
            ASSERT_EQ(424, l.image.height);
            ExpectUpright(l.image, kJpegTolerance);
        }
        ExpectCrop(l.crop, 0, 0, l.image.width, l.image.height);
    }
}

// A directory outside the segment costs only the orientation: the picture loads unturned. A file
// cut within the segment never reaches its image data, so there is no picture.
INSTANTIATE_TEST_SUITE_P(Files, JpegFile,
                         ::testing::Values(Case{"WithExif", WithExif(), true, true},
                                           Case{"WithoutExif", WithoutExif(), true, false},
                                           Case{"DirectoryOutsideTheSegment", Damaged(Damage::IfdOutside), true, false},
                                           Case{"CutInTheExifSegment", Damaged(Damage::CutInExif), false, false}),
                         testsupport::ByName());

TEST(JpegFile, TheExifSegmentIsATiffStreamOfItsOwn) {
    const Bytes file = fixtures::MakeJpegFile(WithExif());
    MemStream in(file);
    const auto block = nef::FindExifBlock(in);
    ASSERT_TRUE(block);
    const Bytes tiff = fixtures::ExifTiff(file);
    ASSERT_EQ(tiff.size(), block->size);
    // The block's offset counts from the start of the file and points at the TIFF header itself,
    // not at the segment's marker.
    EXPECT_TRUE(std::equal(tiff.begin(), tiff.end(), file.begin() + long(block->offset)));

    // Positions in the window count from the start of the block, as the offsets within a TIFF
    // stream do.
    nef::windowsource window(*in.bytes(), block->offset, block->size);
    EXPECT_EQ(tiff.size(), window.size());
    uint8_t bytes[16] = {};
    EXPECT_EQ(0u, window.readAt(block->size, bytes, 1)) << "nothing past the segment";
    // A read across the end is shortened, not refused: 16 bytes are asked for and the 2 that are
    // left come back.
    EXPECT_EQ(2u, window.readAt(block->size - 2, bytes, sizeof bytes));

    const auto frame = nef::FindJpegFrameSize(in);
    ASSERT_TRUE(frame);
    // The size as stored: this file has orientation 6, yet the frame is not reported as 424 x 640.
    EXPECT_EQ(640u, frame->width);
    EXPECT_EQ(424u, frame->height);
}

// Progressive frames start with another marker (FFC2) than baseline ones (FFC0), so the scan has
// to accept both.
TEST(JpegFile, ProgressiveFramesHaveTheirSizeToo) {
    JpegFileOptions o;
    o.jpeg.progressive = true;
    MemStream in(fixtures::MakeJpegFile(o));
    const auto frame = nef::FindJpegFrameSize(in);
    ASSERT_TRUE(frame);
    EXPECT_EQ(640u, frame->width);
}

TEST(JpegFile, TheMarkerScanIsBounded) {
    // More empty segments before the EXIF one than the scan walks.
    Bytes file = fixtures::MakeJpegFile(WithExif());
    Bytes filler;
    // FF E2 with length 2 is a segment without content, since the length counts itself. Each one
    // costs the scan a marker and the file only four bytes.
    for (uint32_t i = 0; i < nef::ReaderLimits::maxJpegMarkers + 1; ++i) filler.insert(filler.end(), {0xFF, 0xE2, 0, 2});
    // Behind the two bytes of the start marker, so the file still begins as a JPEG and only the
    // number of segments stops both searches.
    file.insert(file.begin() + 2, filler.begin(), filler.end());
    MemStream in(file);
    EXPECT_FALSE(nef::FindExifBlock(in));
    EXPECT_FALSE(nef::FindJpegFrameSize(in));
}

TEST(JpegFile, OnlyAStartOfImageMarkerMakesOne) {
    const Bytes cases[] = {
        {0xFF, 0xD8},                          // nothing after the marker
        {0xFF, 0xD8, 0x00, 0x00, 0, 0, 0, 0},  // no marker after it
        {0xD8, 0xFF, 0xFF, 0xE0, 0, 0, 0, 0},
        {},
    };
    // What is not taken for a JPEG goes through the TIFF check and fails there, hence NotTiff even
    // for the empty file.
    for (const Bytes& bytes : cases) {
        MemStream in(bytes);
        EXPECT_FALSE(nef::IsJpegFile(in));
        EXPECT_EQ(nef::LoadFailure::NotTiff, Load(bytes, false).failure);
    }
}

}  // namespace
}  // namespace nef_test
