// A JPEG file named .nef: the tip and the property store read the EXIF
// segment's TIFF structure with the same one walk as a NEF's, and the
// picture's size from the JPEG itself.
#include <gtest/gtest.h>

#include "fixtures/fixtures.h"
#include "shellext/photoproperties.h"
#include "shellext/tipfields.h"
#include "support/case_names.h"

namespace {

using fixtures::JpegFileOptions;
using Damage = fixtures::JpegFileOptions::Damage;
using shellext::ExifValues;
using shellext::PhotoProperty;
using shellext::TipFields;

JpegFileOptions Options(bool exif, Damage damage, fixtures::ByteOrder order = fixtures::ByteOrder::Little) {
    JpegFileOptions o;
    o.exif = exif;
    o.damage = damage;
    o.tags.order = order;
    return o;
}

struct Case {
    const char* name;
    JpegFileOptions options;
    // The tip's lines joined: size, date, exposure, flash, focal length, model.
    const char* tip;
};

class JpegFileValues : public ::testing::TestWithParam<Case> {};

TEST_P(JpegFileValues, TipAndProperties) {
    const fixtures::Bytes file = fixtures::MakeJpegFile(GetParam().options);
    pmstd::ifstream in(fixtures::OpenBytes(file));
    TipFields f;
    ASSERT_TRUE(shellext::ExtractTipFields(in, f));
    EXPECT_EQ(GetParam().tip,
              f.size + "|" + f.dateTime + "|" + f.exposure + "|" + f.flash + "|" + f.focalLength + "|" + f.model);
}

INSTANTIATE_TEST_SUITE_P(
    Files, JpegFileValues,
    ::testing::Values(
        Case{"WithExifII", Options(true, Damage::None), "640 X 424|2006:05:04 10:20:30|1/125s f8|No Flash|50mm|NIKON D70s"},
        Case{"WithExifMM", Options(true, Damage::None, fixtures::ByteOrder::Big),
             "640 X 424|2006:05:04 10:20:30|1/125s f8|No Flash|50mm|NIKON D70s"},
        // Still a picture with its size.
        Case{"WithoutExif", Options(false, Damage::None), "640 X 424|||||"},
        Case{"DirectoryOutsideTheSegment", Options(true, Damage::IfdOutside), "640 X 424|||||"},
        // Only what lies in the part that is there: the EXIF directory's
        // entry, not the texts past the end; no frame header, no size.
        Case{"CutInTheExifSegment", Options(true, Damage::CutInExif), "|||No Flash||"}),
    testsupport::ByName());

TEST(JpegFileValues, ThePropertyStoreGetsTheSameValues) {
    pmstd::ifstream in(fixtures::OpenBytes(fixtures::MakeJpegFile(JpegFileOptions())));
    ExifValues values;
    ASSERT_TRUE(shellext::ReadExifValues(in, values));
    EXPECT_EQ("NIKON CORPORATION", values.make);
    EXPECT_EQ(6, values.orientation.value_or(0));
    EXPECT_EQ(200, values.Iso());
    ASSERT_TRUE(values.size);
    EXPECT_EQ(640u, values.size->width);
    EXPECT_FALSE(values.size->bitsPerSample);

    bool sawOrientation = false, sawWidth = false;
    for (const shellext::PhotoValue& v : shellext::PhotoProperties(values, shellext::KeepWallClock)) {
        if (v.property == PhotoProperty::Orientation) sawOrientation = std::get<uint16_t>(v.value) == 6;
        if (v.property == PhotoProperty::HorizontalSize) sawWidth = std::get<uint32_t>(v.value) == 640;
    }
    EXPECT_TRUE(sawOrientation);
    EXPECT_TRUE(sawWidth);
}

}  // namespace
