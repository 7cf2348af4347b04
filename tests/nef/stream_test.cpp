// The TIFF header check, the sticky stream state and the JPEG frame scan.
#include <algorithm>

#include "nef_test_util.h"

namespace nef_test {
namespace {

struct HeaderCase {
    const char* name;
    Bytes bytes;
    bool valid;
    bool bigEndian;
    uint32_t offset;
};
PM_PRINT_BY_NAME(HeaderCase)

class Header : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(Header, Check) {
    const HeaderCase& c = GetParam();
    MemStream in(c.bytes);
    pmstd::TiffHeader h = pmstd::ReadTiffHeader(in);
    EXPECT_EQ(h.valid, c.valid);
    if (c.valid) {
        EXPECT_EQ(h.bigEndian, c.bigEndian);
        EXPECT_EQ(h.firstOffset, c.offset);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Header,
    ::testing::Values(
        HeaderCase{"MM", {'M', 'M', 0, 42, 0, 0, 0, 8}, true, true, 8},
        HeaderCase{"II", {'I', 'I', 42, 0, 8, 0, 0, 0}, true, false, 8},
        HeaderCase{"IIFarOffset", {'I', 'I', 42, 0, 0x78, 0x56, 0x34, 0x12}, true, false, 0x12345678},
        HeaderCase{"MMFarOffset", {'M', 'M', 0, 42, 0x12, 0x34, 0x56, 0x78}, true, true, 0x12345678},
        HeaderCase{"MMWithLittleMagic", {'M', 'M', 42, 0, 0, 0, 0, 8}, false, false, 0},
        HeaderCase{"IIWithBigMagic", {'I', 'I', 0, 42, 8, 0, 0, 0}, false, false, 0},
        HeaderCase{"IM", {'I', 'M', 42, 0, 8, 0, 0, 0}, false, false, 0},
        HeaderCase{"MI", {'M', 'I', 0, 42, 0, 0, 0, 8}, false, false, 0},
        HeaderCase{"OtherMark", {'X', 'X', 42, 0, 8, 0, 0, 0}, false, false, 0},
        HeaderCase{"Magic43", {'I', 'I', 43, 0, 8, 0, 0, 0}, false, false, 0},
        HeaderCase{"FirstOffsetZero", {'M', 'M', 0, 42, 0, 0, 0, 0}, false, false, 0},
        HeaderCase{"SevenBytes", {'M', 'M', 0, 42, 0, 0, 0}, false, false, 0},
        HeaderCase{"Empty", {}, false, false, 0}),
    testsupport::ByName());

TEST(Stream, ShortReadStaysNotGood) {
    MemStream in(Bytes{1, 2, 3, 4});
    uint8_t buf[8] = {};
    EXPECT_TRUE(in.good());
    EXPECT_EQ(in.size(), 4u);
    EXPECT_FALSE(in.read(buf, 8));
    EXPECT_FALSE(in.good());
    in.seek(0);
    EXPECT_TRUE(in.read(buf, 2));  // the transfer itself works again...
    EXPECT_EQ(buf[1], 2);
    EXPECT_FALSE(in.good());       // ...but the stream stays failed
}

TEST(Stream, MissingFileIsNotGood) {
    pmstd::ifstream in("this file does not exist.nef");
    EXPECT_FALSE(in.good());
    EXPECT_FALSE(in.is_open());
    EXPECT_FALSE(pmstd::ReadTiffHeader(in).valid);
}

// A memory source that counts the reads the stream makes of it.
class CountingSource : public pmstd::memorysource {
public:
    explicit CountingSource(const Bytes& b) : pmstd::memorysource(b.data(), b.size()) {}
    size_t readAt(uint64_t offset, void* buffer, size_t n) override {
        ++reads;
        return pmstd::memorysource::readAt(offset, buffer, n);
    }
    int reads = 0;
};

Bytes Counting(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + i / 251);
    return b;
}

// Reads of every size at every kind of position (inside a block, across a
// block border, larger than a block, up to the end) give the source's bytes,
// through a file and through memory alike.
TEST(Stream, ReadsGiveTheSourceBytes) {
    const Bytes bytes = Counting(300 * 1024 + 17);
    fixtures::TempFile tmp(bytes);
    struct Piece {
        uint64_t at;
        size_t n;
    };
    const Piece pieces[] = {{0, 1},          {65535, 2},       {65530, 12},     {1000, 200000},
                            {131072, 65536}, {3, 65536 * 3},   {307217 - 5, 5}, {5, 0},
                            {200000, 1},     {199999, 70000}};
    pmstd::memorysource memory(bytes.data(), bytes.size());
    pmstd::ifstream fromMemory(memory);
    pmstd::ifstream fromFile(tmp.c_str());
    for (pmstd::istream* in : {static_cast<pmstd::istream*>(&fromMemory), static_cast<pmstd::istream*>(&fromFile)}) {
        ASSERT_EQ(in->size(), bytes.size());
        for (const Piece& p : pieces) {
            Bytes got(p.n, 0xEE);
            in->seek(p.at);
            EXPECT_TRUE(in->read(got.data(), p.n)) << p.at << "+" << p.n;
            EXPECT_EQ(in->tell(), p.at + p.n);
            EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + long(p.at))) << p.at << "+" << p.n;
        }
        EXPECT_TRUE(in->good());
    }
}

// A read that runs past the end stores what there was and leaves the stream
// at the end; seeks beyond the end land there too.
TEST(Stream, EndOfSource) {
    const Bytes bytes = Counting(70000);
    pmstd::memorysource memory(bytes.data(), bytes.size());
    pmstd::ifstream in(memory);
    in.seek(1u << 30);
    EXPECT_EQ(in.tell(), bytes.size());
    in.skip(-10);
    EXPECT_EQ(in.tell(), bytes.size() - 10);
    in.skip(-(int64_t(1) << 40));
    EXPECT_EQ(in.tell(), 0u);
    in.skip(int64_t(1) << 40);
    EXPECT_EQ(in.tell(), bytes.size());
    EXPECT_TRUE(in.good());

    Bytes got(16, 0);
    in.seek(bytes.size() - 4);
    EXPECT_FALSE(in.read(got.data(), got.size()));
    EXPECT_FALSE(in.good());
    EXPECT_EQ(in.tell(), bytes.size());
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 4, bytes.end() - 4));
    EXPECT_EQ(got[4], 0);
}

// A probe has its own position and good flag: its scan into the end of the
// file leaves the owner good and where it was.
TEST(Stream, ProbeKeepsOwnerState) {
    const Bytes bytes = Counting(5000);
    pmstd::memorysource memory(bytes.data(), bytes.size());
    pmstd::ifstream in(memory);
    in.seek(123);
    {
        pmstd::probestream probe(in);
        EXPECT_EQ(probe.tell(), 123u);
        probe.seek(4990);
        uint8_t b[20];
        EXPECT_FALSE(probe.read(b, sizeof b));
        EXPECT_FALSE(probe.good());
    }
    EXPECT_TRUE(in.good());
    EXPECT_EQ(in.tell(), 123u);
}

// Either picture of a NEF laid out like a camera's costs a handful
// of reads of the source, not one per sample or per entry.
TEST(Stream, PicturesCostAFewReads) {
    fixtures::NefOptions o;
    o.previewWidth = 1024;
    o.previewHeight = 680;
    const Bytes file = fixtures::MakeNef(o);
    for (bool smallFirst : {true, false}) {
        CountingSource bytes(file);
        pmstd::ifstream in(bytes);
        imaging::DecodedImage image;
        nef::CropRect crop;
        ASSERT_TRUE(nef::LoadPreview(in, smallFirst, image, crop));
        EXPECT_LE(bytes.reads, 16) << (smallFirst ? "smallest" : "largest");
    }
}

Bytes Seq(std::initializer_list<int> v) {
    Bytes out;
    for (int x : v) out.push_back(uint8_t(x));
    return out;
}

struct JpegSizeCase {
    const char* name;
    Bytes bytes;
    bool found;
    uint32_t width, height;
};
PM_PRINT_BY_NAME(JpegSizeCase)

class JpegSize : public ::testing::TestWithParam<JpegSizeCase> {};

TEST_P(JpegSize, Scan) {
    const JpegSizeCase& c = GetParam();
    // The scan starts at the stream's position, not at 0.
    Bytes file(3 + c.bytes.size(), 'p');
    std::copy(c.bytes.begin(), c.bytes.end(), file.begin() + 3);
    MemStream in(file);
    in.seek(3);
    uint32_t w = 12345, h = 54321;
    EXPECT_EQ(in.ReadJpegSize(w, h), c.found);
    EXPECT_EQ(w, c.found ? c.width : 12345u);
    EXPECT_EQ(h, c.found ? c.height : 54321u);
}

Bytes Encoded(uint32_t w, uint32_t h, bool progressive) {
    fixtures::JpegOptions o;
    o.width = w;
    o.height = h;
    o.progressive = progressive;
    return fixtures::EncodeJpeg(o);
}

Bytes Cut(Bytes b, size_t n) { return fixtures::Truncated(b, n); }

INSTANTIATE_TEST_SUITE_P(
    Cases, JpegSize,
    ::testing::Values(
        JpegSizeCase{"Baseline", Encoded(641, 37, false), true, 641, 37},
        // Height is stored first, then width.
        JpegSizeCase{"BareFrame", Seq({0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0x01, 0x02, 0x03, 0x04, 3}), true, 0x0304,
                     0x0102},
        JpegSizeCase{"AfterApp1",
                     Seq({0xFF, 0xD8, 0xFF, 0xE1, 0, 6, 'E', 'x', 'i', 'f', 0xFF, 0xC0, 0, 17, 8, 0, 120, 0, 160}),
                     true, 160, 120},
        // Every kind of frame header is measured, and fill bytes may stand
        // before a marker.
        JpegSizeCase{"Progressive", Encoded(64, 48, true), true, 64, 48},
        JpegSizeCase{"FillBytes", Seq({0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xC2, 0, 17, 8, 0, 9, 0, 7}), true, 7, 9},
        // Huffman tables share the frame headers' range of codes.
        JpegSizeCase{"TablesBeforeFrame",
                     Seq({0xFF, 0xD8, 0xFF, 0xC4, 0, 4, 0, 0, 0xFF, 0xC1, 0, 17, 8, 0, 3, 0, 5}), true, 5, 3},
        // The scan data ends the walk: what follows is coded, not markers.
        JpegSizeCase{"FrameAfterScan", Seq({0xFF, 0xD8, 0xFF, 0xDA, 0, 2, 0xFF, 0xC0, 0, 17, 8, 0, 1, 0, 2}), false,
                     0, 0},
        JpegSizeCase{"EndOfImageFirst", Seq({0xFF, 0xD8, 0xFF, 0xD9, 0xFF, 0xC0, 0, 17, 8, 0, 1, 0, 2}), false, 0, 0},
        // A length below 2 ends the scan; walking on from it would reach the
        // frame header behind it by accident.
        JpegSizeCase{"LengthZero",
                     Seq({0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 2, 0xFF, 0xC0, 0, 17, 8, 0, 1, 0, 2, 3}), false, 0, 0},
        JpegSizeCase{"LengthOne", Seq({0xFF, 0xD8, 0xFF, 0xE0, 0, 1, 2, 0xFF, 0xC0, 0, 17, 8, 0, 1, 0, 2, 3}),
                     false, 0, 0},
        JpegSizeCase{"CutInFrameHeader", Seq({0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0, 1}), false, 0, 0},
        JpegSizeCase{"CutBeforeFrame", Cut(Encoded(64, 48, false), 20), false, 0, 0},
        JpegSizeCase{"Nothing", {}, false, 0, 0}),
    testsupport::ByName());

}  // namespace
}  // namespace nef_test
