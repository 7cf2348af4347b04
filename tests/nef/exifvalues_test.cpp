// The EXIF values of a NEF, unformatted, from one walk of its directories.
#include "nef/exifvalues.h"

#include <gtest/gtest.h>

#include <string>

#include "fixtures/fixtures.h"

namespace {

using fixtures::ByteOrder;
using fixtures::Bytes;
using fixtures::NefLayout;
using fixtures::NefOptions;
using nef::ExifValues;
using nef::ReadExifValues;

// Checks which facts ReadExifValues takes from a NEF and what it leaves alone. A test describes
// the file with NefOptions, or edits a NefLayout before building it, and Values puts the bytes
// through a stream and one read. The tests then compare the stored numbers as they stand, look for
// unset optionals, empty strings or zeros where a fact is absent, and check that a refused file
// leaves earlier values in place.
const char* Name(ByteOrder order) { return order == ByteOrder::Big ? "MM" : "II"; }

// A failed read is recorded but does not end the test: ASSERT needs a void function, and this one
// returns the values, so the checks then run on whatever the read left.
ExifValues Values(const Bytes& file) {
    pmstd::ifstream in(fixtures::OpenBytes(file));
    ExifValues values;
    EXPECT_TRUE(ReadExifValues(in, values));
    return values;
}

// The values the tip formats and the property store hands on, from one walk.
TEST(ReadExifValues, RawValuesInEveryByteOrder) {
    for (ByteOrder order : {ByteOrder::Big, ByteOrder::Little}) {
        SCOPED_TRACE(Name(order));
        NefOptions o;
        o.order = order;
        o.orientation = 6;
        // Not in lowest terms: 10/2500 must come back as 10 and 2500, not as 1/250.
        o.exposureTime = {10, 2500};
        o.fNumber = {56, 10};
        o.focalLength = {500, 10};
        o.flash = 0x19;  // fired, auto mode
        o.iso = 100;
        o.makerNoteIso = 200;
        // The two trailing spaces must be gone from the value read back.
        o.copyright = "Someone  ";
        o.userComment = "hello";
        ExifValues v = Values(fixtures::MakeNef(o));
        EXPECT_EQ(v.make, "NIKON CORPORATION");
        EXPECT_EQ(v.model, "NIKON D70");
        EXPECT_EQ(v.copyright, "Someone");
        EXPECT_EQ(v.orientation, std::optional<uint16_t>(6));
        ASSERT_TRUE(v.size);
        EXPECT_EQ(v.size->width, 3008u);
        EXPECT_EQ(v.size->height, 2000u);
        EXPECT_EQ(v.size->bitsPerSample, std::optional<uint16_t>(12));
        EXPECT_EQ(v.dateTime, "2004:11:21 21:29:12");
        EXPECT_TRUE(v.hasExif);
        ASSERT_TRUE(v.exposureTime && v.fNumber && v.focalLength);
        EXPECT_EQ(v.exposureTime->numerator, 10u);
        EXPECT_EQ(v.exposureTime->denominator, 2500u);
        EXPECT_EQ(v.fNumber->numerator, 56u);
        EXPECT_EQ(v.focalLength->denominator, 10u);
        EXPECT_EQ(v.flash, std::optional<uint16_t>(0x19));
        EXPECT_EQ(v.exifIso, 100);
        EXPECT_EQ(v.makerNoteIso, 200);
        EXPECT_EQ(v.Iso(), 200);  // the maker note first
        EXPECT_EQ(v.comment, "hello");
    }
}

// What a file does not store stays unset, not defaulted.
TEST(ReadExifValues, AbsentFactsStayUnset) {
    NefOptions o;
    o.orientation = 0;
    o.makerNote = false;
    // An f-number of 0/1 is stored, yet it must read as unset.
    o.fNumber = {0, 1};
    o.make.clear();
    NefLayout n = fixtures::MakeNefLayout(o);
    n.builder.dir(n.ifd0).Remove(271);
    n.builder.dir(n.exif).Remove(37385);  // Flash
    ExifValues v = Values(n.builder.Build());
    EXPECT_EQ(v.make, "");
    EXPECT_FALSE(v.orientation);
    EXPECT_FALSE(v.fNumber);
    EXPECT_FALSE(v.flash);
    EXPECT_EQ(v.makerNoteIso, 0);
    EXPECT_EQ(v.Iso(), 400);  // EXIF's, without a maker note

    // Without an EXIF directory the exposure facts and the ISO are gone, while the model and the
    // picture size must still be found.
    o = NefOptions();
    o.exif = false;
    v = Values(fixtures::MakeNef(o));
    EXPECT_FALSE(v.hasExif);
    EXPECT_FALSE(v.exposureTime || v.focalLength || v.flash);
    EXPECT_EQ(v.Iso(), 0);
    EXPECT_EQ(v.model, "NIKON D70");
    EXPECT_TRUE(v.size);
}

TEST(ReadExifValues, NotTiffLeavesTheValues) {
    ExifValues v;
    v.model = "kept";
    pmstd::ifstream in(fixtures::OpenBytes(Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}));
    EXPECT_FALSE(ReadExifValues(in, v));
    EXPECT_EQ(v.model, "kept");
}

}  // namespace
