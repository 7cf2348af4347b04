// Directory entries, directories and pages as read from files written in
// both byte orders.
#include <cstring>
#include <optional>

#include "nef_test_util.h"

namespace nef_test {
namespace {

using fixtures::Entry;
using fixtures::TiffBuilder;
using fixtures::Word;

// The stream lives only for this call, so whatever the tests read afterwards has to come from the
// returned directory itself. The base defaults to 0, which makes offsets count from the start of
// the file; a maker note passes its own.
nef::TiffDirectory ReadDir(const Bytes& file, uint32_t offset, ByteOrder o, int32_t base = 0) {
    MemStream in(file);
    nef::TiffDirectory d(o == ByteOrder::Big);
    d.ReadDirectory(in, offset, base);
    return d;
}

// Reads the first directory of a one-directory file.
nef::TiffDirectory ReadOnly(TiffBuilder& b) {
    // The first directory added lies right behind the eight-byte TIFF header, hence the offset 8
    // below. The byte order comes from the builder, so the reader cannot be given a different one
    // by mistake.
    Bytes f = b.Build();
    return ReadDir(f, 8, b.order());
}

// Turns bytes into text such as "02 01 ", so that a failed comparison prints both byte runs. The
// caller must make sure that n bytes can be read at p.
std::string Hex(const uint8_t* p, size_t n) {
    std::string s;
    // Two digits, a space and the terminating zero fill the buffer exactly.
    char buf[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%02X ", p[i]);
        s += buf;
    }
    return s;
}

// --- Values ----------------------------------------------------------------

struct ValueCase {
    const char* name;
    Entry entry;       // tag 300
    Bytes expected;    // value bytes in machine (little-endian) order
    // The expected answer of IsValid; false in the table only for types the reader does not know,
    // whose bytes are kept all the same.
    bool valid;
};

// An entry given as numbers, which the builder writes in the byte order of the file. The same
// expected bytes therefore hold for both orders only if the reader converts each element.
Entry Numbers(uint16_t type, uint32_t count, std::vector<Word> words) {
    Entry e;
    e.tag = 300;
    e.type = type;
    e.count = count;
    e.words = std::move(words);
    return e;
}

// An entry given as raw bytes that are the same in files of either order. It suits byte-sized and
// unknown types, where the reader must not swap anything.
Entry Verbatim(uint16_t type, uint32_t count, Bytes bytes) {
    Entry e;
    e.tag = 300;
    e.type = type;
    e.count = count;
    e.bytes = std::move(bytes);
    return e;
}

// TIFF keeps values of up to four bytes in the entry itself and larger ones elsewhere in the file,
// so the cases lie on both sides of that line: TwoShorts takes four bytes, ThreeShorts six.
// Rationals are converted as two separate longs: 300/1 becomes 2C 01 00 00 and 01 00 00 00, not
// one swapped run of eight bytes.
const ValueCase kValues[] = {
    {"Short", Numbers(3, 1, {0x0102}), {0x02, 0x01}, true},
    {"TwoShorts", Numbers(3, 2, {0x0102, 0x0304}), {0x02, 0x01, 0x04, 0x03}, true},
    {"ThreeShorts", Numbers(3, 3, {1, 0x0203, 0xFFFF}), {1, 0, 3, 2, 0xFF, 0xFF}, true},
    {"Long", Numbers(4, 1, {0x01020304}), {4, 3, 2, 1}, true},
    {"Longs", Numbers(4, 3, {1, 0x100, 0x10000}), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, true},
    {"Offset", Numbers(13, 1, {0x0A0B0C0D}), {0x0D, 0x0C, 0x0B, 0x0A}, true},
    {"SShort", Numbers(8, 1, {0xFFFE}), {0xFE, 0xFF}, true},
    {"SLong", Numbers(9, 1, {0xFFFFFFFE}), {0xFE, 0xFF, 0xFF, 0xFF}, true},
    {"Float", Numbers(11, 1, {fixtures::FloatBits(1.5f)}), {0, 0, 0xC0, 0x3F}, true},
    {"Rational", Numbers(5, 1, {300, 1}), {0x2C, 1, 0, 0, 1, 0, 0, 0}, true},
    {"SRational", Numbers(10, 1, {0xFFFFFFFD, 4}), {0xFD, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0}, true},
    {"Double", Numbers(12, 1, {fixtures::DoubleBits(1.5)}), {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, true},
    {"Bytes", Verbatim(1, 6, {1, 2, 3, 4, 5, 6}), {1, 2, 3, 4, 5, 6}, true},
    {"Undefined", Verbatim(7, 3, {9, 8, 7}), {9, 8, 7, 0}, true},
    // Unknown types have 4-byte elements and are never converted.
    {"Type14", Verbatim(14, 2, {1, 2, 3, 4, 5, 6, 7, 8}), {1, 2, 3, 4, 5, 6, 7, 8}, false},
    {"Type0", Verbatim(0, 1, {0xAA, 0xBB, 0xCC, 0xDD}), {0xAA, 0xBB, 0xCC, 0xDD}, false},
};

using ValueParam = testsupport::InOrder<ValueCase>;

class Values : public ::testing::TestWithParam<ValueParam> {};

// Checks one value by both ways of reading it: the entry held by the directory, and the copy
// handed out by CopyValue. Both must show the same converted bytes with room for zeros behind
// them.
TEST_P(Values, ConvertedToMachineOrder) {
    const ValueCase& c = GetParam().c;
    TiffBuilder b(GetParam().order);
    // The tested entry stands between two others, so it has index 1 and a wrong entry size or
    // position would show up.
    b.AddDirectory().Short(256, {1}).Set(c.entry).Short(400, {2});
    nef::TiffDirectory d = ReadOnly(b);
    ASSERT_EQ(d.Size(), 3u);
    const nef::TiffTag* t = d.FindTag(300);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->IsValid(), c.valid);
    EXPECT_EQ(t->Count(), c.entry.count);
    const size_t n = c.expected.size();
    // This has to stop the test on failure, because the comparisons below read up to four bytes
    // past the expected ones.
    ASSERT_GE(t->DataSize(), n + 4);
    EXPECT_EQ(Hex(t->Data(), n), Hex(c.expected.data(), n));
    // Every value is followed by at least four zero bytes.
    const uint8_t zeros[4] = {};
    // Undefined has three value bytes but lists four expected ones, the last a zero, so its check
    // starts at offset 4. Starting at the larger of the two sizes keeps value bytes out of the
    // comparison.
    EXPECT_EQ(Hex(t->Data() + std::max<size_t>(n, t->ByteSize()), 4), Hex(zeros, 4));

    // The position is both input and output: the search begins at this index, and a hit moves it
    // on.
    size_t pos = 0;
    nef::TagValue v = d.CopyValue(300, pos);
    ASSERT_TRUE(v);
    EXPECT_EQ(v.count, c.entry.count);
    ASSERT_GE(v.size, n + 4);
    EXPECT_EQ(Hex(v.bytes.get(), n), Hex(c.expected.data(), n));
    EXPECT_EQ(pos, 2u);  // moved past the entry found
}

INSTANTIATE_TEST_SUITE_P(Types, Values, ::testing::ValuesIn(testsupport::InBothOrders(kValues)),
                         testsupport::ByName());

// The parameter is the byte order alone. The tests built on this class make their own files and
// run once for each order.
class Order : public ::testing::TestWithParam<ByteOrder> {};
INSTANTIATE_TEST_SUITE_P(BothOrders, Order, ::testing::Values(ByteOrder::Big, ByteOrder::Little),
                         testsupport::ByName());

TEST_P(Order, InlineShortIgnoresTheBytesAfterIt) {
    // The value 0x0102 followed by the bytes AB CD in the value field.
    bool big = GetParam() == ByteOrder::Big;
    // The constants differ so that the bytes in the file do not: big-endian gives 01 02 AB CD,
    // little-endian 02 01 AB CD. The short thus always comes first, with the stray bytes behind
    // it.
    TiffBuilder b(GetParam());
    b.AddDirectory().Raw(274, fixtures::kShort, 1, Word(big ? 0x0102ABCDu : 0xCDAB0102u));
    nef::TiffDirectory d = ReadOnly(b);
    size_t pos = 0;
    EXPECT_EQ(d.GetShort(274, 0, pos), 0x0102);
    pos = 0;
    // Reading a short through the long accessor must widen the converted value. Taking all four
    // bytes of the field would bring AB CD into the result.
    EXPECT_EQ(d.GetLong(274, 0, pos), 0x0102u);
    pos = 0;
    // The 9/9 default must not show through, since the tag is present: the short becomes the
    // numerator and the denominator is 0.
    nef::Rational r = d.GetRational(274, nef::Rational{9, 9}, pos);
    EXPECT_EQ(r.numerator, 0x0102u);
    EXPECT_EQ(r.denominator, 0u);
}

// Lookups in ascending tag order can share one position, so each search goes on where the last hit
// ended. A miss returns the default and leaves the position alone, which keeps the later lookups
// working.
TEST_P(Order, TypedLookupsResumeAndDefault) {
    TiffBuilder b(GetParam());
    b.AddDirectory().Long(256, {4288}).Short(259, {6}).Rational(282, 300, 1).Ascii(306, "2004:11:21 21:29:12");
    nef::TiffDirectory d = ReadOnly(b);
    size_t pos = 0;
    EXPECT_EQ(d.GetLong(256, 0, pos), 4288u);
    EXPECT_EQ(pos, 1u);
    EXPECT_EQ(d.GetShort(257, 77, pos), 77);  // absent: default, position kept
    EXPECT_EQ(pos, 1u);
    EXPECT_EQ(d.GetShort(259, 1, pos), 6);
    nef::Rational r = d.GetRational(282, nef::Rational{}, pos);
    EXPECT_EQ(r.numerator, 300u);
    EXPECT_EQ(r.denominator, 1u);
    // A tag behind the resume position is not found any more.
    EXPECT_EQ(d.GetLong(256, 5, pos), 5u);
    // The failed lookup of 256 left the position at 3, which is the index of this entry.
    nef::TagValue s = d.CopyValue(306, pos);
    ASSERT_TRUE(s);
    EXPECT_STREQ(s.str(), "2004:11:21 21:29:12");
    // The count includes the terminating zero: 19 characters and one more.
    EXPECT_EQ(s.count, 20u);
}

// --- Directories -----------------------------------------------------------

std::vector<uint16_t> Tags(const nef::TiffDirectory& d) {
    // Lists the tags in the order the directory holds them, repeated ones included, so a test can
    // check sorting and duplicates in one comparison.
    std::vector<uint16_t> t;
    for (const nef::TiffTag& e : d.Entries()) t.push_back(e.Tag());
    return t;
}

TEST_P(Order, OutOfOrderEntriesAreSorted) {
    TiffBuilder b(GetParam());
    // KeepOrder leaves the entries in the file as listed here, so that the reader meets 274 before
    // 256 and has to sort them itself.
    b.AddDirectory().Short(274, {6}).Long(256, {160}).Short(259, {1}).Long(34665, {0}).Long(257, {120}).KeepOrder();
    nef::TiffDirectory d = ReadOnly(b);
    EXPECT_EQ(Tags(d), (std::vector<uint16_t>{256, 257, 259, 274, 34665}));
    // Wrong order in the file does not cost a directory its validity; once sorted, it counts as
    // valid.
    EXPECT_TRUE(d.IsValid());
    for (uint16_t tag : {256, 257, 259, 274, 34665}) EXPECT_NE(d.FindTag(tag), nullptr) << tag;
    // 258 would lie between two tags that are present, so the search has to end in a gap and not
    // merely run off the end.
    EXPECT_EQ(d.FindTag(258), nullptr);
}

TEST_P(Order, DuplicateTagFailsValidityAndTheFirstWins) {
    TiffBuilder b(GetParam());
    Entry second = Numbers(3, 1, {9});
    // Numbers sets tag 300, so it is changed here to repeat the 259 that the directory already
    // has.
    second.tag = 259;
    b.AddDirectory().Short(259, {7}).Long(300, {1}).Long(256, {160}).Append(second).KeepOrder();
    nef::TiffDirectory d = ReadOnly(b);
    ASSERT_EQ(d.Size(), 4u);
    EXPECT_FALSE(d.IsValid());
    // Equal tags keep their file order when sorted.
    EXPECT_EQ(Tags(d), (std::vector<uint16_t>{256, 259, 259, 300}));
    size_t pos = 0;
    // After sorting, the two entries with tag 259 have the indexes 1 and 2. This lookup finds
    // index 1 and leaves the position at 2, where the next one begins.
    EXPECT_EQ(d.GetShort(259, 0, pos), 7);
    EXPECT_EQ(d.GetShort(259, 0, pos), 9);  // resuming finds the second
}

struct CountCase {
    uint16_t entries;
    // The number of entries kept: all of them up to 199, and none from 200 on.
    size_t expectedSize;
    // Whether the link to the following directory is still reported after reading.
    bool expectNext;
};

class EntryCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(EntryCount, LimitEndsTheChain) {
    const CountCase& c = GetParam();
    TiffBuilder b(ByteOrder::Big);
    // This reference is used again after the second AddDirectory, so the builder must not move its
    // directories when another is added.
    fixtures::Directory& d = b.AddDirectory();
    fixtures::Directory& next = b.AddDirectory();
    next.Short(256, {1});
    // The tags are distinct and ascending, which leaves the number of entries as the only thing
    // that can change the result.
    for (uint16_t i = 0; i < c.entries; ++i) d.Short(uint16_t(1000 + i), {i});
    d.Next(next.ref());
    Bytes f = b.Build();
    nef::TiffDirectory got = ReadDir(f, b.OffsetOf(d.ref()), ByteOrder::Big);
    EXPECT_EQ(got.Size(), c.expectedSize);
    // A directory over the limit also loses its link. A caller following the chain stops there
    // instead of going on to the next directory.
    EXPECT_EQ(got.nextOffset, c.expectNext ? b.OffsetOf(next.ref()) : 0u);
}

INSTANTIATE_TEST_SUITE_P(Limits, EntryCount,
                         ::testing::Values(CountCase{0, 0, true}, CountCase{1, 1, true}, CountCase{199, 199, true},
                                           CountCase{200, 0, false}, CountCase{250, 0, false}));

TEST_P(Order, ClaimedCountBeyondTheFileKeepsPlaceholders) {
    TiffBuilder b(GetParam());
    fixtures::Directory& d = b.AddDirectory();
    d.Short(256, {5}).Short(257, {6}).ClaimCount(6);
    // Keeps the header, the entry count and two whole entries, 34 bytes, and at most six more. The
    // third entry needs twelve, so its read comes up short.
    Bytes f = fixtures::Truncated(b.Build(), 8 + 2 + 12 * 2 + 6);
    nef::TiffDirectory got = ReadDir(f, 8, GetParam());
    // The size follows the claimed count, not the number of entries that could be read, so callers
    // must expect placeholders among the entries.
    ASSERT_EQ(got.Size(), 6u);
    size_t pos = 0;
    EXPECT_EQ(got.GetShort(256, 0, pos), 5);
    EXPECT_EQ(got.GetShort(257, 0, pos), 6);
    // The slots after the short read are placeholders.
    EXPECT_EQ(got.Entries().back().Tag(), 0xFFFF);
    EXPECT_EQ(got.Entries().back().Count(), 0u);
    EXPECT_EQ(got.nextOffset, 0u);
    EXPECT_FALSE(got.IsValid());
}

TEST_P(Order, DirectoryOutsideTheFileIsEmpty) {
    TiffBuilder b(GetParam());
    b.AddDirectory().Short(256, {5});
    Bytes f = b.Build();
    // At the file size there is nothing to read, one byte earlier there is only half of the
    // two-byte entry count, and the last offset lies close to the 32-bit limit, where adding to it
    // may wrap.
    for (uint32_t offset : {uint32_t(f.size()), uint32_t(f.size() - 1), 0xFFFFFFF0u}) {
        nef::TiffDirectory got = ReadDir(f, offset, GetParam());
        EXPECT_EQ(got.Size(), 0u) << offset;
        EXPECT_EQ(got.nextOffset, 0u) << offset;
    }
}

struct BoundsCase {
    const char* name;
    uint16_t type;
    uint32_t count;
    uint32_t offset;  // in a file of exactly 256 bytes
    // True when the value lies wholly inside the file and is taken over; false when the entry
    // stays in the directory without its value.
    bool copied;
};
PM_PRINT_BY_NAME(BoundsCase)

class ValueBounds : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(ValueBounds, OnlyValuesInsideTheFileAreCopied) {
    const BoundsCase& c = GetParam();
    TiffBuilder b(ByteOrder::Big);
    // Raw writes type, count and offset as given, so an entry can claim a value that is not there.
    b.AddDirectory().Raw(273, c.type, c.count, Word(c.offset)).Short(274, {6});
    b.MinSize(256);
    Bytes f = b.Build();
    // The offsets in the table are worked out for exactly this size. If the directory ever outgrew
    // 256 bytes, the cases would no longer sit on the boundary.
    ASSERT_EQ(f.size(), 256u);
    nef::TiffDirectory d = ReadDir(f, 8, ByteOrder::Big);
    const nef::TiffTag* t = d.FindTag(273);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->IsValid(), c.copied);
    size_t pos = 0;
    nef::TagValue v = d.CopyValue(273, pos);
    if (c.copied) {
        EXPECT_EQ(v.count, c.count);
        EXPECT_GE(t->DataSize(), t->ByteSize());
    } else {
        // Nothing was allocated for it, and nobody may walk its count.
        EXPECT_LE(t->DataSize(), 8u);
        // The copy reports no elements although the entry in the file claims many, so a loop over
        // its count does nothing.
        EXPECT_EQ(v.count, 0u);
        EXPECT_LE(v.size, 8u);
    }
    // The entry after it is read normally.
    pos = 0;
    EXPECT_EQ(d.GetShort(274, 0, pos), 6);
}

// Ten longs take 40 bytes: from 216 they end at 256, from 217 one byte too late. The others go
// wrong in 32-bit arithmetic: 0x40000000 longs come to 0 bytes, and 0x40000001 elements of four
// bytes to 4, which would look like a value stored in the entry. The shorts take 0xFFFFFFFE bytes,
// which does not wrap until the offset 8 is added and gives 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueBounds,
    ::testing::Values(BoundsCase{"EndsAtTheEnd", fixtures::kLong, 10, 216, true},
                      BoundsCase{"OneBytePast", fixtures::kLong, 10, 217, false},
                      BoundsCase{"StartsPastTheEnd", fixtures::kByte, 8, 300, false},
                      BoundsCase{"OffsetNearFourGiB", fixtures::kByte, 16, 0xFFFFFFF8u, false},
                      BoundsCase{"LongsOf4GiB", fixtures::kLong, 0x40000000u, 8, false},
                      BoundsCase{"DoublesOf4GiB", fixtures::kDouble, 0x20000000u, 8, false},
                      BoundsCase{"RationalsOver32Bits", fixtures::kRational, 0xFFFFFFFFu, 8, false},
                      BoundsCase{"ShortsJustUnder4GiB", fixtures::kShort, 0x7FFFFFFFu, 8, false},
                      BoundsCase{"UnknownTypeOver32Bits", 99, 0x40000001u, 8, false}),
    testsupport::ByName());

// The value budget per file: tests/limits.

TEST_P(Order, MakerNoteDirectoryReadsWithItsBase) {
    // The note has a byte order of its own, so all four pairings of file and note order are tried.
    for (ByteOrder noteOrder : {ByteOrder::Big, ByteOrder::Little}) {
        fixtures::NefOptions o;
        o.order = GetParam();
        o.makerNoteOrder = noteOrder;
        o.iso = 800;
        fixtures::NefLayout n = fixtures::MakeNefLayout(o);
        Bytes f = n.builder.Build();
        nef::TiffDirectory exif = ReadDir(f, n.builder.OffsetOf(n.exif), GetParam());
        const nef::TiffTag* note = exif.FindTag(37500);
        ASSERT_NE(note, nullptr);
        ASSERT_TRUE(note->IsValid());
        // The comparison covers the zero after the name as well, six bytes in all.
        ASSERT_EQ(std::memcmp(note->Data(), "Nikon\0", 6), 0);
        // The embedded header sits ten bytes into the note; its offsets
        // count from there.
        int32_t base = int32_t(note->RawOffset() + 10);
        // The directory offset counts from the base too: 8 here means 18 bytes into the note,
        // directly behind the embedded header.
        nef::TiffDirectory inner = ReadDir(f, 8, noteOrder, base);
        EXPECT_EQ(inner.baseOffset, base);
        const nef::TiffTag* iso = inner.FindTag(2);
        ASSERT_NE(iso, nullptr);
        ASSERT_EQ(iso->Count(), 2u);
        // The entry holds two shorts, 0 and then 800. They are put together low byte first
        // whatever the order of the note, because the directory has already converted them.
        EXPECT_EQ(iso->Data()[0] | iso->Data()[1] << 8, 0);
        EXPECT_EQ(iso->Data()[2] | iso->Data()[3] << 8, 800);
    }
}

// --- Pages -----------------------------------------------------------------

nef::TiffPage ReadPageAt(const Bytes& f, uint32_t offset, ByteOrder o) {
    MemStream in(f);
    // The budget is made from the length of the file and serves this one page, so pages read by
    // different tests do not draw on each other.
    nef::LoadBudget budget(in.size());
    nef::TiffPage p(o == ByteOrder::Big);
    p.ReadPage(in, budget, offset, 0);
    return p;
}

// Reads the main directory of a complete NEF and compares each field with what the layout put in.
// Offsets are taken from the builder, so the test does not depend on where the blocks end up.
TEST_P(Order, FirstDirectoryOfANef) {
    fixtures::NefOptions o;
    o.order = GetParam();
    o.orientation = 8;
    o.model = "NIKON D810";
    o.copyright = "B&M   ";
    o.xResolution = {300, 1};
    o.yResolution = {240, 1};
    // 120 rows in strips of 16 make seven full strips and one of eight rows, so eight offsets are
    // expected.
    o.thumbRowsPerStrip = 16;
    fixtures::NefLayout n = fixtures::MakeNefLayout(o);
    Bytes f = n.builder.Build();
    nef::TiffPage p = ReadPageAt(f, n.builder.OffsetOf(n.ifd0), GetParam());
    EXPECT_EQ(p.width, 160u);
    EXPECT_EQ(p.height, 120u);
    ASSERT_TRUE(p.bitsPerSample);
    EXPECT_EQ(p.bitsPerSample.count, 3u);
    EXPECT_EQ(p.bitsPerSample.u16(2), 8);
    EXPECT_EQ(p.compression, 1);
    EXPECT_EQ(p.photometric, 2u);
    EXPECT_STREQ(p.model.str(), "NIKON D810");
    ASSERT_TRUE(p.stripOffsets);
    EXPECT_EQ(p.stripOffsets.count, 8u);
    EXPECT_EQ(p.stripOffsets.u32(0), n.builder.OffsetOf(n.thumbStrips));
    // A row takes 160 pixels of three bytes, which is 480 bytes, and the second strip starts 16
    // rows after the first.
    EXPECT_EQ(p.stripOffsets.u32(1), n.builder.OffsetOf(n.thumbStrips) + 16 * 480);
    EXPECT_EQ(p.orientation, 8);
    EXPECT_EQ(p.samplesPerPixel, 3);
    EXPECT_EQ(p.rowsPerStrip, 16u);
    EXPECT_EQ(p.xResolution.numerator, 300u);
    EXPECT_EQ(p.yResolution.numerator, 240u);
    EXPECT_EQ(p.yResolution.denominator, 1u);
    EXPECT_EQ(p.planarConfig, 1);
    EXPECT_STREQ(p.dateTime.str(), "2004:11:21 21:29:12");
    ASSERT_TRUE(p.subIFDs);
    EXPECT_EQ(p.subIFDs.count, 2u);
    EXPECT_EQ(p.subIFDs.u32(0), n.builder.OffsetOf(n.preview));
    EXPECT_EQ(p.subIFDs.u32(1), n.builder.OffsetOf(n.raw));
    EXPECT_EQ(p.subIFDs.u32(2), 0u);  // the copy ends in a zero element
    EXPECT_STREQ(p.copyright.str(), "B&M");
    EXPECT_EQ(p.exifIFD, n.builder.OffsetOf(n.exif));
    EXPECT_EQ(p.stripCount, 8u);
    EXPECT_EQ(p.bytesPerSample, 1);
    EXPECT_EQ(p.bytesPerPixel, 3);
    // 160 by 120 pixels of three bytes each.
    EXPECT_EQ(p.imageBytes, 57600u);
    EXPECT_FALSE(p.bits);
}

TEST(Page, DefaultsForAbsentTags) {
    TiffBuilder b(ByteOrder::Big);
    // One unrelated tag makes this a directory with an entry, while every field checked below is
    // absent.
    b.AddDirectory().Long(254, {1});
    Bytes f = b.Build();
    nef::TiffPage p = ReadPageAt(f, 8, ByteOrder::Big);
    EXPECT_EQ(p.width, 0u);
    EXPECT_EQ(p.height, 0u);
    EXPECT_FALSE(p.bitsPerSample);
    EXPECT_EQ(p.compression, 1);
    EXPECT_EQ(p.photometric, 1u);
    EXPECT_FALSE(p.stripOffsets);
    EXPECT_EQ(p.orientation, 1);
    EXPECT_EQ(p.samplesPerPixel, 1);
    // The largest 32-bit number stands for a whole image in a single strip, which is the TIFF
    // default.
    EXPECT_EQ(p.rowsPerStrip, 0xFFFFFFFFu);
    EXPECT_EQ(p.xResolution.numerator, 0u);
    // A missing resolution is 0/1 rather than 0/0, so dividing by the denominator stays possible.
    EXPECT_EQ(p.xResolution.denominator, 1u);
    EXPECT_EQ(p.planarConfig, 1);
    EXPECT_FALSE(p.subIFDs);
    EXPECT_FALSE(p.copyright);
    EXPECT_EQ(p.exifIFD, 0u);
    // Without BitsPerSample the pixel size is 3 bytes, although samplesPerPixel is 1. Code that
    // works out sizes must not assume that the two agree.
    EXPECT_EQ(p.bytesPerPixel, 3);
    EXPECT_EQ(p.imageBytes, 0u);
    EXPECT_EQ(p.stripCount, 0u);
}

struct LayoutCase {
    const char* name;
    uint32_t height;
    // No value leaves the tag out, which is a different case from a tag that holds 0.
    std::optional<uint32_t> rowsPerStrip;
    uint16_t planar;
    uint16_t samples;
    std::vector<Word> bits;  // empty: no BitsPerSample
    uint32_t stripCount;
    uint16_t bytesPerPixel;
};
PM_PRINT_BY_NAME(LayoutCase)

class StripLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(StripLayout, CountsAndSizes) {
    const LayoutCase& c = GetParam();
    TiffBuilder b(ByteOrder::Little);
    fixtures::Directory& d = b.AddDirectory();
    d.Long(256, {100}).Long(257, {c.height}).Short(277, {c.samples}).Short(284, {c.planar});
    if (c.rowsPerStrip) d.Long(278, {*c.rowsPerStrip});
    // An empty list must leave the tag out altogether, since the fallback for its absence is what
    // NoBitsTag tests.
    if (!c.bits.empty()) d.Short(258, c.bits);
    Bytes f = b.Build();
    nef::TiffPage p = ReadPageAt(f, 8, ByteOrder::Little);
    EXPECT_EQ(p.stripCount, c.stripCount);
    EXPECT_EQ(p.bytesPerPixel, c.bytesPerPixel);
    EXPECT_EQ(p.imageBytes, uint32_t(c.height * 100u * c.bytesPerPixel));
}

// The strip count is rounded up: 120 rows by 7 make 18 strips. Separate planes multiply it, so 8
// strips for each of 3 samples make 24. Zero rows per strip gives no strips instead of a division
// by zero. Sample sizes are rounded up to whole bytes, so 12 bits take 2 and three samples of 16
// bits take 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, StripLayout,
    ::testing::Values(LayoutCase{"NoRowsPerStrip", 120, std::nullopt, 1, 3, {8, 8, 8}, 1, 3},
                      LayoutCase{"AllRowsPerStrip", 120, 0xFFFFFFFFu, 1, 3, {8, 8, 8}, 1, 3},
                      LayoutCase{"Sixteen", 120, 16, 1, 3, {8, 8, 8}, 8, 3},
                      LayoutCase{"Seven", 120, 7, 1, 3, {8, 8, 8}, 18, 3},
                      LayoutCase{"ZeroRows", 120, 0, 1, 3, {8, 8, 8}, 0, 3},
                      LayoutCase{"Planar", 120, 16, 2, 3, {8, 8, 8}, 24, 3},
                      LayoutCase{"HeightZero", 0, 16, 1, 3, {8, 8, 8}, 0, 3},
                      LayoutCase{"Raw12", 120, std::nullopt, 1, 1, {12}, 1, 2},
                      LayoutCase{"Rgb16", 120, std::nullopt, 1, 3, {16, 16, 16}, 1, 6},
                      LayoutCase{"NoBitsTag", 120, std::nullopt, 1, 1, {}, 1, 3}),
    testsupport::ByName());

struct JpegSizedCase {
    const char* name;
    // False leaves the width and height tags out of the preview directory, and the two numbers
    // below are then not used.
    bool sizeTags;
    uint32_t tagWidth, tagHeight;
    bool progressive;
    uint32_t width, height;  // after reading
};
PM_PRINT_BY_NAME(JpegSizedCase)

class JpegSized : public ::testing::TestWithParam<JpegSizedCase> {};

// The embedded JPEG is always 640 by 424 while the tags say something else or nothing, so the
// resulting size shows which source was used.
TEST_P(JpegSized, SizeFromTheFrameHeader) {
    const JpegSizedCase& c = GetParam();
    for (ByteOrder order : {ByteOrder::Big, ByteOrder::Little}) {
        fixtures::NefOptions o;
        o.order = order;
        o.previewSizeTags = c.sizeTags;
        o.previewWidth = c.tagWidth;
        o.previewHeight = c.tagHeight;
        o.previewProgressive = c.progressive;
        fixtures::JpegOptions j;
        j.width = 640;
        j.height = 424;
        j.progressive = c.progressive;
        o.previewJpeg = fixtures::EncodeJpeg(j);
        fixtures::NefLayout n = fixtures::MakeNefLayout(o);
        Bytes f = n.builder.Build();
        nef::TiffPage p = ReadPageAt(f, n.builder.OffsetOf(n.preview), order);
        EXPECT_EQ(p.width, c.width) << OrderName(order);
        EXPECT_EQ(p.height, c.height) << OrderName(order);
        // Says when the size comes from the JPEG: no tags, a zero width, or a width beyond the 16
        // bits that a JPEG frame header has for it. Only the width is looked at, because the cases
        // with tags all have a usable height.
        bool measured = !c.sizeTags || c.tagWidth == 0 || c.tagWidth > 65535;
        // A measured page gets 720/10, that is 72, for its resolution; otherwise the 300/1 of the
        // file stays.
        uint32_t res = measured ? 720 : 300, den = measured ? 10 : 1;
        EXPECT_EQ(p.xResolution.numerator, res);
        EXPECT_EQ(p.xResolution.denominator, den);
        EXPECT_EQ(p.yResolution.numerator, res);
        EXPECT_EQ(p.yResolution.denominator, den);
        // The directory agrees, with both entries in sorted position.
        EXPECT_TRUE(p.directory.IsValid());
        const auto& e = p.directory.Entries();
        // The strict comparison also rules out a second entry for a tag that was already there.
        for (size_t i = 1; i < e.size(); ++i) EXPECT_LT(e[i - 1].Tag(), e[i].Tag());
        size_t pos = 0;
        nef::Rational x = p.directory.GetRational(282, nef::Rational{}, pos);
        // This search goes on behind 282. Had 283 been put in front of it, the lookup would return
        // the default.
        nef::Rational y = p.directory.GetRational(283, nef::Rational{}, pos);
        EXPECT_EQ(x.numerator, res);
        EXPECT_EQ(y.numerator, res);
        EXPECT_EQ(y.denominator, den);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JpegSized,
    ::testing::Values(JpegSizedCase{"NoSizeTags", false, 0, 0, false, 640, 424},
                      JpegSizedCase{"TagsKept", true, 160, 120, false, 160, 120},
                      JpegSizedCase{"WidthZero", true, 0, 120, false, 640, 424},
                      JpegSizedCase{"TooWide", true, 70000, 120, false, 640, 424},
                      JpegSizedCase{"Progressive", false, 0, 0, true, 640, 424}),
    testsupport::ByName());

struct StringCase {
    const char* name;
    std::string stored;
    // False stores the text without its final zero, so the reader has to supply the end of the
    // string.
    bool terminated;
    std::string copyright;
};
PM_PRINT_BY_NAME(StringCase)

class Strings : public ::testing::TestWithParam<StringCase> {};

// Trailing spaces go and inner ones stay. The model is stored with the same termination, so both
// strings are tested for a proper end.
TEST_P(Strings, CopyrightTrimmedAndTerminated) {
    const StringCase& c = GetParam();
    TiffBuilder b(ByteOrder::Big);
    b.AddDirectory().Ascii(33432, c.stored, c.terminated).Ascii(272, "NIKON D70", c.terminated);
    Bytes f = b.Build();
    nef::TiffPage p = ReadPageAt(f, 8, ByteOrder::Big);
    ASSERT_TRUE(p.copyright);
    EXPECT_EQ(std::string(p.copyright.str()), c.copyright);
    EXPECT_EQ(std::string(p.model.str()), "NIKON D70");
}

// The unterminated "abc" has three bytes and fits into the entry itself, while the longer one is
// stored elsewhere in the file, so both places are covered.
INSTANTIATE_TEST_SUITE_P(
    Cases, Strings,
    ::testing::Values(StringCase{"ThreeSpaces", "B&M   ", true, "B&M"},
                      StringCase{"SpacesOnly", "     ", true, ""},
                      StringCase{"InnerSpacesKept", "a b  c", true, "a b  c"},
                      StringCase{"Unterminated", "2012 B&M Flemimg  ", false, "2012 B&M Flemimg"},
                      StringCase{"UnterminatedShort", "abc", false, "abc"}),
    testsupport::ByName());

}  // namespace
}  // namespace nef_test
