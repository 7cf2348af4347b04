#include "shellext/tipfields.h"

#include <gtest/gtest.h>

#include <string>

#include "fixtures/fixtures.h"

namespace {

using fixtures::ByteOrder;
using fixtures::Bytes;
using fixtures::NefLayout;
using fixtures::NefOptions;
using shellext::ExtractTipFields;
using shellext::TipFields;

// TIFF and EXIF tag numbers; the base type has the 16 bits of a tag in a directory entry.
enum : uint16_t { kBitsPerSample = 258, kMakerNote = 37500, kUserComment = 37510 };

// Hands the result back unchecked, for the tests that expect a refusal.
bool Extract(const Bytes& file, TipFields& fields) {
    pmstd::ifstream in(fixtures::OpenBytes(file));
    return ExtractTipFields(in, fields);
}

// EXPECT_TRUE is used because ASSERT_TRUE cannot stand in a function that returns a value. After a
// failure the test goes on with whatever the fields hold.
TipFields Extract(const Bytes& file) {
    TipFields fields;
    EXPECT_TRUE(Extract(file, fields));
    return fields;
}

const char* Name(ByteOrder order) { return order == ByteOrder::Big ? "MM" : "II"; }

// The camera example: 10/2500 s at f/5.6, 50 mm, no flash, ISO 200 in a
// maker note with its own header (whose byte order need not be the file's).
TEST(ExtractTipFields, NikonExampleInEveryByteOrder) {
    // The two byte orders vary independently, since a maker note with its own header states its
    // own order. All four pairs must give the same texts.
    for (ByteOrder file : {ByteOrder::Big, ByteOrder::Little})
        for (ByteOrder note : {ByteOrder::Big, ByteOrder::Little}) {
            SCOPED_TRACE(std::string("file ") + Name(file) + ", note " + Name(note));
            NefOptions o;
            o.order = file;
            o.makerNoteOrder = note;
            // Shown as a fraction of one second: 10/2500 = 1/250. The aperture 56/10 becomes 5.6
            // and the focal length 500/10 becomes 50.
            o.exposureTime = {10, 2500};
            o.fNumber = {56, 10};
            o.focalLength = {500, 10};
            o.flash = 0;
            o.iso = 200;
            o.dateTime = "2005:06:15 00:00:00";
            // The original date wins over dateTime, which differs in its time of day to make the
            // choice visible.
            o.dateTimeOriginal = "2005:06:15 14:03:27";
            // The trailing blanks must be gone from the result.
            o.copyright = "Someone   ";
            o.userComment = "hello";
            TipFields f = Extract(fixtures::MakeNef(o));
            EXPECT_EQ(f.model, "NIKON D70");
            EXPECT_EQ(f.dateTime, "2005:06:15 14:03:27");
            EXPECT_EQ(f.exposure, "1/250s f5.6 ISO 200");
            EXPECT_EQ(f.size, "3008 X 2000 12 bps");
            EXPECT_EQ(f.flash, "No Flash");
            EXPECT_EQ(f.focalLength, "50mm");
            EXPECT_EQ(f.comment, "hello");
            EXPECT_EQ(f.copyright, "Someone");
        }
}

TEST(ExtractTipFields, ByPath) {
    NefOptions o;
    fixtures::TempFile file(fixtures::MakeNef(o));
    TipFields f;
    ASSERT_TRUE(ExtractTipFields(file.c_str(), f));
    EXPECT_EQ(f.exposure, "1/60s f4.5 ISO 400");
    EXPECT_EQ(f.flash, "Flash");
    EXPECT_EQ(f.focalLength, "70mm");

    TipFields none;
    // A path that cannot be opened and a null path both give false.
    EXPECT_FALSE(ExtractTipFields((file.path() + ".missing").c_str(), none));
    EXPECT_FALSE(ExtractTipFields(nullptr, none));
}

TEST(ExtractTipFields, NotTiffGivesFalseAndNoFields) {
    Bytes good = fixtures::MakeNef(NefOptions());
    Bytes notTiff = good;
    notTiff[0] = 'I';  // "IM"
    // In turn: no bytes, a header cut off after three bytes, a mark that mixes both orders, and
    // another image format.
    const Bytes files[] = {Bytes{}, Bytes{'M', 'M', 0}, notTiff, Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}};
    for (const Bytes& file : files) {
        TipFields f;
        EXPECT_FALSE(Extract(file, f));
        // The joined text is empty only if all eight fields are.
        EXPECT_EQ(f.model + f.dateTime + f.exposure + f.size + f.flash + f.focalLength + f.comment + f.copyright, "");
    }
}

TEST(ExtractTipFields, WithoutExifOnlyTheFirstDirectorySpeaks) {
    NefOptions o;
    o.exif = false;
    o.dateTime = "2004:11:22 08:00:00";
    TipFields f = Extract(fixtures::MakeNef(o));
    EXPECT_EQ(f.model, "NIKON D70");
    // With no EXIF directory to give an original date, the first directory's date is used.
    EXPECT_EQ(f.dateTime, "2004:11:22 08:00:00");
    EXPECT_EQ(f.exposure, "");
    EXPECT_EQ(f.focalLength, "");
    EXPECT_EQ(f.flash, "");  // not "No Flash"
    EXPECT_EQ(f.comment, "");
}

TEST(ExtractTipFields, ExposurePartsAreIndependent) {
    struct Case {
        fixtures::Ratio time, aperture;
        bool makerNote;
        const char* exposure;
    };
    // A time or aperture of 0/1 counts as absent. The aperture and ISO parts bring their own
    // leading blank, which stays even when nothing stands before them, as in " f2.8". The tip
    // takes its ISO from the maker note alone: the file without one still has EXIF's ISO 400, as
    // AbsentFactsStayUnset shows, but no ISO appears here.
    const Case cases[] = {
        {{0, 1}, {28, 10}, false, " f2.8"},
        {{0, 1}, {0, 1}, true, " ISO 400"},
        {{1, 125}, {0, 1}, false, "1/125s"},
        {{0, 1}, {0, 1}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exposure);
        NefOptions o;
        o.exposureTime = c.time;
        o.fNumber = c.aperture;
        o.makerNote = c.makerNote;
        EXPECT_EQ(Extract(fixtures::MakeNef(o)).exposure, c.exposure);
    }
}

TEST(ExtractTipFields, ZeroFocalLengthAndFlashBit) {
    NefOptions o;
    o.focalLength = {0, 10};
    // 0x18 is binary 11000 with bit 0 clear; 0x19 below differs from it only in that bit.
    o.flash = 0x18;  // auto mode, did not fire: bit 0 alone decides
    TipFields f = Extract(fixtures::MakeNef(o));
    EXPECT_EQ(f.focalLength, "");
    EXPECT_EQ(f.flash, "No Flash");
    o.flash = 0x19;
    EXPECT_EQ(Extract(fixtures::MakeNef(o)).flash, "Flash");
}

TEST(ExtractTipFields, UserCommentCharacterCode) {
    struct Case {
        const char* what;
        Bytes value;
        const char* comment;
    };
    // A value may begin with an eight byte character code. The ASCII code is skipped and the text
    // after it is used. The UNICODE code is not skipped: the text is the code's own seven letters,
    // up to its zero byte. A value that starts with a zero gives nothing, and "plain", too short
    // to hold a code, is taken as it is.
    const Case cases[] = {
        {"ASCII code", {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'w', 'o', 'r', 'd'}, "word"},
        {"undefined code", {0, 0, 0, 0, 0, 0, 0, 0, 't', 'e', 'x', 't'}, ""},
        {"UNICODE code", {'U', 'N', 'I', 'C', 'O', 'D', 'E', 0, 'w', 0, 'o', 0}, "UNICODE"},
        {"code only", {'A', 'S', 'C', 'I', 'I', 0, 0, 0}, ""},
        {"short, no code", {'A', 'S', 'C', 'I', 'I', 0}, ""},
        {"plain text", {'p', 'l', 'a', 'i', 'n'}, "plain"},
    };
    for (ByteOrder order : {ByteOrder::Big, ByteOrder::Little})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + Name(order));
            NefOptions o;
            o.order = order;
            NefLayout n = fixtures::MakeNefLayout(o);
            // The entry has to be set before Build, which turns the directories into the file's
            // bytes.
            n.builder.dir(n.exif).Undefined(kUserComment, c.value);
            EXPECT_EQ(Extract(n.builder.Build()).comment, c.comment);
        }
}

TEST(ExtractTipFields, SizeOfTheLargestImage) {
    NefOptions o;
    EXPECT_EQ(Extract(fixtures::MakeNef(o)).size, "3008 X 2000 12 bps");

    NefLayout n = fixtures::MakeNefLayout(o);
    // Without a bit depth the size is still given, only without the "bps" part.
    n.builder.dir(n.raw).Remove(kBitsPerSample);
    EXPECT_EQ(Extract(n.builder.Build()).size, "3008 X 2000");

    // Without the raw page the JPEG preview (measured from its frame
    // header, 3 bytes a pixel) beats the 160 x 120 thumbnail.
    o.raw = false;
    // The preview has 640 x 424 = 271360 pixels against 19200 in the thumbnail.
    EXPECT_EQ(Extract(fixtures::MakeNef(o)).size, "640 X 424");

    // A page too wide for the text gives none.
    o.raw = true;
    o.rawWidth = 70000;
    // The result is empty and does not fall back to the 640 X 424 preview.
    EXPECT_EQ(Extract(fixtures::MakeNef(o)).size, "");
}

// Maker notes that begin with a letter must carry a valid TIFF header ten
// bytes in; anything else there means no note.
TEST(ExtractTipFields, MakerNoteWithBadEmbeddedHeaderGivesNoIso) {
    struct Case {
        const char* what;
        size_t at;
        uint8_t byte;
    };
    // The positions count from the start of the note, whose TIFF header begins at byte 10. In
    // big-endian order the mark fills bytes 10 and 11, the magic number 42 bytes 12 and 13, and
    // the first directory's offset bytes 14 to 17. Each row spoils one of these, by the low byte
    // for the two numbers.
    const Case cases[] = {
        {"mark IM", 10, 'I'},
        {"mark MI", 11, 'I'},
        {"magic 43", 13, 43},
        {"first offset 0", 17, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes note = fixtures::MakeNikonMakerNote(ByteOrder::Big, 200);
        // The first byte must be a letter, or the note would be read as a plain directory and the
        // header never checked.
        ASSERT_EQ(note[0], 'N');
        note[c.at] = c.byte;
        NefOptions o;
        // The fixture's own maker note is left out so that the damaged one takes its place.
        o.makerNote = false;
        NefLayout n = fixtures::MakeNefLayout(o);
        n.builder.dir(n.exif).Undefined(kMakerNote, note);
        TipFields f = Extract(n.builder.Build());
        // Only the ISO part is lost; the facts from the EXIF directory stay.
        EXPECT_EQ(f.exposure, "1/60s f4.5");
        EXPECT_EQ(f.focalLength, "70mm");
    }
}

// A note whose first byte is not a printable letter (below 32, or 128 and
// up as a signed char) is a bare directory in the file's byte order, with
// offsets from the start of the file.
TEST(ExtractTipFields, MakerNoteAsPlainDirectory) {
    struct Case {
        const char* what;
        ByteOrder order;
        // The directory starts with its two byte entry count, which includes tags 1 and 2. Without
        // fillers a big-endian count is 00 02, so the first byte is 0. With 126 fillers the count
        // is 128, stored little-endian as 80 00, so the first byte is 0x80.
        int fillers;  // entries before tag 2; the count's first byte tells the kind
    };
    const Case cases[] = {
        {"first byte 0x00", ByteOrder::Big, 0},
        {"first byte 0x01", ByteOrder::Little, 0},
        {"first byte 0x80", ByteOrder::Little, 126},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NefOptions o;
        o.order = c.order;
        o.makerNote = false;
        NefLayout n = fixtures::MakeNefLayout(o);
        fixtures::Directory& note = n.builder.AddDirectory();
        note.Short(1, {0, 100});
        // The ISO is the second of the two elements.
        note.Short(2, {0, 640});
        // Filler tags run upward from 100, which keeps the entries in ascending tag order as TIFF
        // asks.
        for (int i = 0; i < c.fillers; ++i) note.Short(uint16_t(100 + i), {0});
        // Two bytes of count, 12 for each entry and 4 for the offset of the next directory: 30
        // bytes without fillers, 1542 with 126.
        uint32_t size = 2 + 12 * uint32_t(c.fillers + 2) + 4;
        // The entry points at the directory itself, so the note's content lies wherever the
        // builder puts that directory, and offsets count from the start of the file.
        n.builder.dir(n.exif).Raw(kMakerNote, fixtures::kUndefined, size, fixtures::Word::OffsetOf(note.ref()));
        EXPECT_EQ(Extract(n.builder.Build()).exposure, "1/60s f4.5 ISO 640");
    }
}

TEST(ExtractTipFields, IsoNeedsTwoElements) {
    NefOptions o;
    o.makerNote = false;
    NefLayout n = fixtures::MakeNefLayout(o);
    fixtures::Directory& note = n.builder.AddDirectory();
    // A single element is not taken for the ISO. The size of 18 below is 2 + 12 + 4, for one
    // entry.
    note.Short(2, {640});
    n.builder.dir(n.exif).Raw(kMakerNote, fixtures::kUndefined, 18, fixtures::Word::OffsetOf(note.ref()));
    EXPECT_EQ(Extract(n.builder.Build()).exposure, "1/60s f4.5");
}

TEST(ExtractTipFields, MakerNoteOutsideTheFileLeavesTheRest) {
    NefOptions o;
    o.makerNote = false;
    NefLayout n = fixtures::MakeNefLayout(o);
    // The offset lies far beyond the file's end, and adding the 100 bytes of the note passes the
    // largest signed 32-bit number.
    n.builder.dir(n.exif).Raw(kMakerNote, fixtures::kUndefined, 100, fixtures::Word(0x7FFFFFF0u));
    TipFields f = Extract(n.builder.Build());
    EXPECT_EQ(f.exposure, "1/60s f4.5");
    EXPECT_EQ(f.model, "NIKON D70");
    EXPECT_EQ(f.size, "3008 X 2000 12 bps");
}

}  // namespace

// Measuring a preview without size tags may run into the end of the file
// (a damaged stream); the EXIF directory read afterwards
// must not lose its facts to that.
TEST(ExtractTipFields, PreviewSizeScanDoesNotSpoilLaterDirectories) {
    for (ByteOrder order : {ByteOrder::Big, ByteOrder::Little}) {
        SCOPED_TRACE(Name(order));
        NefOptions o;
        o.order = order;
        // Start of image, then a segment whose length reaches past the end.
        o.previewJpeg = {0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xFF, 0x00, 0x00};
        TipFields f = Extract(fixtures::MakeNef(o));
        // Exposure time, focal length and flash come from the EXIF directory and the ISO from the
        // maker note, so a stream left unusable by the scan would show in these texts.
        EXPECT_EQ(f.exposure, "1/60s f4.5 ISO 400");
        EXPECT_EQ(f.focalLength, "70mm");
        EXPECT_EQ(f.flash, "Flash");
    }
}

namespace {

// The tip is the reader's values formatted (the values themselves:
// tests/nef/exifvalues_test.cpp).
TEST(FormatTipFields, TheValuesOfTheWalk) {
    for (ByteOrder order : {ByteOrder::Big, ByteOrder::Little}) {
        SCOPED_TRACE(Name(order));
        NefOptions o;
        o.order = order;
        o.exposureTime = {10, 2500};
        o.fNumber = {56, 10};
        o.flash = 0x19;  // fired, auto mode
        o.iso = 100;
        o.makerNoteIso = 200;
        pmstd::ifstream in(fixtures::OpenBytes(fixtures::MakeNef(o)));
        nef::ExifValues values;
        ASSERT_TRUE(nef::ReadExifValues(in, values));
        const TipFields f = shellext::FormatTipFields(values);
        EXPECT_EQ(f.exposure, "1/250s f5.6 ISO 200");
        EXPECT_EQ(f.flash, "Flash");
        EXPECT_EQ(f.size, "3008 X 2000 12 bps");
    }
    // "No Flash" for an EXIF directory without Flash.
    NefLayout n = fixtures::MakeNefLayout(NefOptions());
    n.builder.dir(n.exif).Remove(37385);
    EXPECT_EQ(Extract(n.builder.Build()).flash, "No Flash");
}

}  // namespace
