// The TIFF header check, the sticky stream state and the JPEG frame scan.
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
    [](const ::testing::TestParamInfo<HeaderCase>& i) { return std::string(i.param.name); });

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
    EXPECT_EQ(in.file(), nullptr);
    EXPECT_FALSE(pmstd::ReadTiffHeader(in).valid);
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
        // Only the baseline frame header is measured.
        JpegSizeCase{"Progressive", Encoded(64, 48, true), false, 0, 0},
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
    [](const ::testing::TestParamInfo<JpegSizeCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace nef_test
