/*
 * Checks how a picture's EXIF values become a list of properties, and how EXIF date text becomes a
 * count of 100-nanosecond ticks since 1601. Two tests go the whole way, from the bytes of a made
 * file through ReadExifValues to PhotoProperties; the others fill ExifValues by hand or call the
 * date conversion alone. PhotoProperties is given the rule that turns local time into UTC:
 * KeepWallClock where the zone does not matter, FixedZone where it does. The zone test builds its
 * expected times with ExifDateToFileTime, which the last test checks against literal numbers.
 */
#include "shellext/photoproperties.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "fixtures/fixtures.h"

namespace {

using shellext::ExifDateToFileTime;
using shellext::ExifValues;
using shellext::FileTime;
using shellext::PhotoProperty;
using shellext::PhotoValue;
using shellext::PropertyValue;
using P = PhotoProperty;

// KeepWallClock leaves the camera's time as it is, so the expected ticks do not depend on the zone
// of the machine running the test. A failed read is reported but does not stop the test, as ASSERT
// cannot be used in a function that returns a value.
std::vector<PhotoValue> FromFile(const fixtures::Bytes& file) {
    pmstd::ifstream in(fixtures::OpenBytes(file));
    ExifValues values;
    EXPECT_TRUE(shellext::ReadExifValues(in, values));
    return shellext::PhotoProperties(values, shellext::KeepWallClock);
}

// Compares by position, so the order of the properties counts too. The size check comes first
// because the loop indexes expected with actual's positions. A value is a variant and equal only
// with the same type inside: uint16_t(200) does not match uint32_t(200).
void ExpectProperties(const std::vector<PhotoValue>& actual, const std::vector<PhotoValue>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].property, expected[i].property);
        EXPECT_EQ(actual[i].value, expected[i].value);
    }
}

TEST(PhotoProperties, EveryPropertyOfACameraFile) {
    fixtures::NefOptions o;
    // The picture is turned, but the sizes expected below stay 3008 by 2000: the turn is given by
    // Orientation alone.
    o.orientation = 8;
    // Not reduced to 1/250: the numerator and denominator properties carry the stored 10 and 2500,
    // and ExposureTime their quotient.
    o.exposureTime = {10, 2500};
    o.fNumber = {56, 10};
    o.focalLength = {500, 10};
    o.flash = 0x10;
    o.makerNoteIso = 200;
    o.dateTimeOriginal = "2005:06:15 14:03:27";
    o.copyright = "Someone";
    o.userComment = "hello";
    ExpectProperties(FromFile(fixtures::MakeNef(o)), {
                                                         {P::CameraManufacturer, std::string("NIKON CORPORATION")},
                                                         {P::CameraModel, std::string("NIKON D70")},
                                                         {P::DateTaken, FileTime{127633178070000000u}},
                                                         {P::ExposureTime, 10.0 / 2500},
                                                         {P::ExposureTimeNumerator, uint32_t(10)},
                                                         {P::ExposureTimeDenominator, uint32_t(2500)},
                                                         {P::FNumber, 5.6},
                                                         {P::FNumberNumerator, uint32_t(56)},
                                                         {P::FNumberDenominator, uint32_t(10)},
                                                         {P::ISOSpeed, uint16_t(200)},
                                                         {P::FocalLength, 50.0},
                                                         {P::Flash, uint8_t(0x10)},
                                                         {P::Orientation, uint16_t(8)},
                                                         {P::HorizontalSize, uint32_t(3008)},
                                                         {P::VerticalSize, uint32_t(2000)},
                                                         {P::Dimensions, std::string("3008 x 2000")},
                                                         {P::Copyright, std::string("Someone")},
                                                         {P::Comment, std::string("hello")},
                                                     });
}

// A TIFF without an EXIF directory has only what its first directory and
// its largest page say.
TEST(PhotoProperties, WithoutExifOnlyWhatTheFileHas) {
    fixtures::NefOptions o;
    o.exif = false;
    o.orientation = 0;
    // With no EXIF directory there is no original date, so the date taken falls back to this one.
    o.dateTime = "2004:02:29 23:59:59";
    ExpectProperties(FromFile(fixtures::MakeNef(o)), {
                                                         {P::CameraManufacturer, std::string("NIKON CORPORATION")},
                                                         {P::CameraModel, std::string("NIKON D70")},
                                                         {P::DateTaken, FileTime{127225727990000000u}},
                                                         {P::HorizontalSize, uint32_t(3008)},
                                                         {P::VerticalSize, uint32_t(2000)},
                                                         {P::Dimensions, std::string("3008 x 2000")},
                                                     });
}

// Values that cannot be had as numbers are left out, not made up.
TEST(PhotoProperties, UndividableAndZeroValuesAreLeftOut) {
    ExifValues v;
    v.hasExif = true;
    // A zero denominator drops the numerator and denominator properties as well, not just the
    // quotient.
    v.exposureTime = nef::Rational{1, 0};
    v.fNumber = nef::Rational{28, 10};
    v.focalLength = nef::Rational{5, 0};
    // A zero size leaves out Dimensions too, rather than giving "0 x 0".
    v.size = shellext::PictureSize{0, 0, std::nullopt};
    v.flash = 0;  // stored as "did not fire": a value
    v.dateTime = "0000:00:00 00:00:00";
    ExpectProperties(shellext::PhotoProperties(v, shellext::KeepWallClock), {
                                                       {P::FNumber, 2.8},
                                                       {P::FNumberNumerator, uint32_t(28)},
                                                       {P::FNumberDenominator, uint32_t(10)},
                                                       {P::Flash, uint8_t(0)},
                                                   });
}

// value() throws on a date that does not convert, so a mistyped date fails the test instead of
// being compared as zero.
uint64_t Ticks(const char* exifDate) { return ExifDateToFileTime(exifDate).value().ticks; }

// 3600 seconds of 10,000,000 ticks each.
constexpr uint64_t kHour = 36000000000u;

// A zone five hours behind UTC, four in its summer (April to October of
// 2026, for the test), as the system's rules would give it.
std::optional<FileTime> FixedZone(FileTime local) {
    // The end is excluded: midnight on 1 November local time already counts as winter.
    const bool summer = local.ticks >= Ticks("2026:04:01 00:00:00") && local.ticks < Ticks("2026:11:01 00:00:00");
    return FileTime{local.ticks + (summer ? 4 : 5) * kHour};
}

std::optional<FileTime> DateTaken(const char* exifDate, const shellext::LocalToUtc& toUtc) {
    ExifValues v;
    v.dateTime = exifDate;
    for (const PhotoValue& p : shellext::PhotoProperties(v, toUtc)) {
        if (p.property == P::DateTaken) return std::get<FileTime>(p.value);
    }
    return std::nullopt;
}

// The camera's clock is local time; the property is UTC, with the offset of
// the date itself, so an evening photo may fall on the next UTC day.
TEST(PhotoProperties, DateTakenIsUtcByTheZoneRulesOfItsOwnDate) {
    // Summer, so 21:29 plus four hours is 01:29 the next day; the November date below gets five
    // and becomes 02:29. One offset for both, such as today's, would put one of them an hour off.
    EXPECT_EQ(DateTaken("2026:07:04 21:29:00", FixedZone), FileTime{Ticks("2026:07:05 01:29:00")});
    EXPECT_EQ(DateTaken("2026:11:20 21:29:00", FixedZone), FileTime{Ticks("2026:11:21 02:29:00")});
    // Neither a date the rules cannot convert nor an invalid one is made up.
    EXPECT_EQ(DateTaken("2026:07:04 21:29:00", [](FileTime) { return std::optional<FileTime>(); }), std::nullopt);
    // The rule returns what it gets, so it would let a wrong time through; 30 February has to be
    // turned down before the rule is asked.
    bool asked = false;
    const auto rule = [&asked](FileTime t) {
        asked = true;
        return std::optional<FileTime>(t);
    };
    EXPECT_EQ(DateTaken("2026:02:30 10:00:00", rule), std::nullopt);
    EXPECT_FALSE(asked);
}

TEST(ExifDateToFileTime, ValidAndInvalidDates) {
    struct Case {
        const char* text;
        std::optional<uint64_t> ticks;
    };
    // Zero ticks is a valid time, the start of 1601, so failure needs nullopt rather than 0.
    // 2005:06:15 14:03:27 is 147723 days and 50607 seconds after that start, 12763317807 seconds
    // in all, times 10,000,000. 2004 has a 29 February; 1900, divisible by 100 but not by 400,
    // does not.
    const Case cases[] = {
        {"1601:01:01 00:00:00", 0u},
        {"2005:06:15 14:03:27", 127633178070000000u},
        {"2004:02:29 23:59:59", 127225727990000000u},
        {"9999:12:31 23:59:59", 2650467743990000000u},
        {"2005:06:15 14:03:27\n", 127633178070000000u},  // trailing bytes after the 19
        {"0000:00:00 00:00:00", std::nullopt},
        {"1600:12:31 23:59:59", std::nullopt},
        {"2005:02:29 00:00:00", std::nullopt},
        {"1900:02:29 00:00:00", std::nullopt},
        {"2005:13:01 00:00:00", std::nullopt},
        {"2005:06:15 24:00:00", std::nullopt},
        {"2005:06:15 14:60:00", std::nullopt},
        {"2005-06-15 14:03:27", std::nullopt},
        {"2005:06:15 14:03", std::nullopt},
        {"2005:0a:15 14:03:27", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<FileTime> t = ExifDateToFileTime(c.text);
        // Stops here on a mismatch, so that c.ticks holds a value whenever t does below.
        ASSERT_EQ(t.has_value(), c.ticks.has_value());
        if (t) {
            EXPECT_EQ(t->ticks, *c.ticks);
        }
    }
}

}  // namespace
