// Uncompressed strip pages and the orientation step.
#include <cstring>

#include "nef_test_util.h"

namespace nef_test {
namespace {

using fixtures::TiffBuilder;
using fixtures::Word;

// A distinct value for every sample of a small picture.
uint8_t Sample(uint32_t x, uint32_t y, uint32_t s) { return uint8_t(x * 37 + y * 11 + s * 89 + 5); }

struct StripCase {
    const char* name;
    uint32_t width, height;
    uint16_t samples;
    uint16_t bits;
    uint16_t photometric;
    uint16_t planar;
    uint32_t rowsPerStrip;
    uint16_t compression;
    bool decodes;
};

// The strip bytes of a case: samples interleaved, as wide as bits says
// (rounded up to whole bytes), in the file's byte order; 16-bit samples carry
// the value in their top byte.
Bytes StripData(const StripCase& c, ByteOrder order) {
    Bytes out;
    const uint32_t bytes = (c.bits + 7) / 8;
    for (uint32_t y = 0; y < c.height; ++y)
        for (uint32_t x = 0; x < c.width; ++x)
            for (uint32_t s = 0; s < c.samples; ++s) {
                uint64_t v = Sample(x, y, s);
                if (bytes > 1) v = (v << (8 * (bytes - 1))) | (0x5A & ((1u << (8 * (bytes - 1))) - 1));
                fixtures::PutNumber(out, out.size(), v, bytes, order);
            }
    return out;
}

// One directory with the case's strips, split by RowsPerStrip.
Bytes StripTiff(const StripCase& c, ByteOrder order, int orientation = 1, bool withOffsets = true) {
    TiffBuilder b(order);
    Bytes data = StripData(c, order);
    fixtures::Ref blob = b.AddBlob(data);
    fixtures::Directory& d = b.AddDirectory();
    b.First(d.ref());
    d.Long(256, {c.width}).Long(257, {c.height});
    d.Short(258, std::vector<Word>(c.samples, Word(c.bits)));
    d.Short(259, {c.compression}).Short(262, {c.photometric}).Short(277, {c.samples});
    d.Long(278, {c.rowsPerStrip}).Short(284, {c.planar}).Short(274, {uint64_t(orientation)});
    if (withOffsets) {
        const uint64_t rowBytes = c.height ? data.size() / c.height : 0;
        std::vector<Word> offsets;
        uint32_t step = c.rowsPerStrip ? std::min(c.rowsPerStrip, std::max(c.height, 1u)) : std::max(c.height, 1u);
        for (uint32_t y = 0; y < std::max(c.height, 1u); y += step)
            offsets.push_back(Word::OffsetOf(blob, int64_t(y * rowBytes)));
        d.Long(273, offsets);
    }
    return b.Build();
}

bool Decode(const Bytes& f, ByteOrder order, nef::TiffPage& page) {
    MemStream in(f);
    pmstd::TiffHeader h = pmstd::ReadTiffHeader(in);
    EXPECT_TRUE(h.valid);
    nef::LoadBudget budget(in.size());
    page.ReadPage(in, budget, h.firstOffset, 0);
    (void)order;
    return page.LoadImage(in, budget);
}

Rgb Expected(const StripCase& c, uint32_t x, uint32_t y) {
    if (c.samples == 1) {
        uint8_t g = Sample(x, y, 0);
        if (c.photometric == 0) g = uint8_t(255 - g);  // 0 is white
        return Rgb{g, g, g};
    }
    return Rgb{Sample(x, y, 0), Sample(x, y, 1), Sample(x, y, 2)};
}

void ExpectPadding(const imaging::DecodedImage& img) {
    const uint64_t used = uint64_t(img.width) * 3;
    for (int32_t y = 0; y < img.height; ++y)
        for (uint64_t i = used; i < img.Stride(); ++i)
            ASSERT_EQ(img.pixels[y * img.Stride() + i], 0) << "padding of row " << y;
}

using StripParam = testsupport::InOrder<StripCase>;

class Strips : public ::testing::TestWithParam<StripParam> {};

TEST_P(Strips, Decode) {
    const StripCase& c = GetParam().c;
    const ByteOrder order = GetParam().order;
    nef::TiffPage page(order == ByteOrder::Big);
    bool ok = Decode(StripTiff(c, order), order, page);
    ASSERT_EQ(ok, c.decodes);
    if (!c.decodes) {
        EXPECT_FALSE(page.bits);
        return;
    }
    const imaging::DecodedImage& img = page.bits;
    ASSERT_TRUE(img);
    ASSERT_EQ(img.width, int32_t(c.width));
    ASSERT_EQ(img.height, int32_t(c.height));
    EXPECT_EQ(img.Stride(), (3u * c.width + 3) / 4 * 4);
    for (uint32_t y = 0; y < c.height; ++y)
        for (uint32_t x = 0; x < c.width; ++x) {
            Rgb got = PixelAt(img, int(x), int(y)), want = c.rowsPerStrip ? Expected(c, x, y) : Rgb{};
            ASSERT_TRUE(Near(got, want, 0)) << x << "," << y << " got " << Describe(got) << " want " << Describe(want);
        }
    ExpectPadding(img);
}

const StripCase kStrips[] = {
    {"Thumbnail160x120", 160, 120, 3, 8, 2, 1, 120, 1, true},
    {"FiveWide", 5, 3, 3, 8, 2, 1, 3, 1, true},
    {"Grey", 7, 5, 1, 8, 1, 1, 5, 1, true},
    {"GreyZeroIsWhite", 7, 5, 1, 8, 0, 1, 5, 1, true},
    {"Rgb16", 6, 4, 3, 16, 2, 1, 4, 1, true},
    {"Grey16", 6, 4, 1, 16, 1, 1, 4, 0, true},
    {"Rgb32", 3, 2, 3, 32, 2, 1, 2, 1, true},
    {"Rgba", 6, 4, 4, 8, 2, 1, 4, 1, true},
    {"ThreeStrips", 9, 7, 3, 8, 2, 1, 3, 1, true},
    {"OneRowStrips", 4, 5, 3, 8, 2, 1, 1, 1, true},
    {"GreyOnePlane", 7, 5, 1, 8, 1, 2, 5, 1, true},
    // RowsPerStrip 0: no strips, a black picture.
    {"RowsPerStripZero", 4, 3, 3, 8, 2, 1, 0, 1, true},
    // Layouts the byte-wise reader would turn into noise.
    {"Packed12", 8, 2, 1, 12, 1, 1, 2, 1, false},
    {"Packed4", 8, 2, 1, 4, 1, 1, 2, 1, false},
    {"Bilevel", 8, 2, 1, 1, 0, 1, 2, 1, false},
    {"TwoSamples", 4, 2, 2, 8, 1, 1, 2, 1, false},
    {"FiveSamples", 4, 2, 5, 8, 2, 1, 2, 1, false},
    {"PlanarRgb", 4, 2, 3, 8, 2, 2, 2, 1, false},
    // Pages that are not uncompressed grey or RGB.
    {"Lzw", 4, 2, 3, 8, 2, 1, 2, 5, false},
    {"Palette", 4, 2, 1, 8, 3, 1, 2, 1, false},
    {"Cfa", 4, 2, 1, 8, 32803, 1, 2, 1, false},
    {"NefRaw", 4, 2, 1, 16, 32803, 1, 2, 34713, false},
    // No size, no picture.
    {"WidthZero", 0, 4, 3, 8, 2, 1, 4, 1, false},
    {"HeightZero", 4, 0, 3, 8, 2, 1, 4, 1, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, Strips, ::testing::ValuesIn(testsupport::InBothOrders(kStrips)),
                         testsupport::ByName());

const StripCase kRgb{"Rgb", 8, 6, 3, 8, 2, 1, 2, 1, true};

TEST(StripsDamaged, MissingStripsStayBlack) {
    // Three strips of two rows are declared; only the first offset is given.
    TiffBuilder b(ByteOrder::Big);
    Bytes data = StripData(kRgb, ByteOrder::Big);
    fixtures::Ref blob = b.AddBlob(data);
    fixtures::Directory& d = b.AddDirectory();
    b.First(d.ref());
    d.Long(256, {8}).Long(257, {6}).Short(258, {8, 8, 8}).Short(262, {2}).Short(277, {3}).Long(278, {2});
    d.Long(273, {Word::OffsetOf(blob)});
    Bytes f = b.Build();
    nef::TiffPage page(true);
    ASSERT_TRUE(Decode(f, ByteOrder::Big, page));
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            ASSERT_TRUE(Near(PixelAt(page.bits, int(x), int(y)), y < 2 ? Expected(kRgb, x, y) : Rgb{}, 0)) << x << "," << y;
}

TEST(StripsDamaged, CutOffStripLeavesTheRestBlack) {
    // Directory first, then one strip of six rows; the file ends five bytes
    // into row 3.
    const size_t rowBytes = 8 * 3;
    TiffBuilder b(ByteOrder::Little);
    fixtures::Directory& d = b.AddDirectory();
    fixtures::Ref blob = b.AddBlob(StripData(kRgb, ByteOrder::Little));
    d.Long(256, {8}).Long(257, {6}).Short(258, {8, 8, 8}).Short(262, {2}).Short(277, {3}).Long(278, {6});
    d.Long(273, {Word::OffsetOf(blob)});
    Bytes full = b.Build();
    Bytes cut = fixtures::Truncated(full, b.OffsetOf(blob) + 3 * rowBytes + 5);
    nef::TiffPage page(false);
    ASSERT_TRUE(Decode(cut, ByteOrder::Little, page));
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            if (y == 3 && x == 1) continue;  // partly read: either way is fine
            Rgb want = y < 3 || (y == 3 && x == 0) ? Expected(kRgb, x, y) : Rgb{};
            ASSERT_TRUE(Near(PixelAt(page.bits, int(x), int(y)), want, 0)) << x << "," << y;
        }
}

// The pixels a sample-by-sample reader makes of a file cut anywhere: every
// pixel up to the one the file ends in, that one from the bytes there were
// and zeros, the rest black. Strips are read in runs of rows, so this is
// checked at every cut through the last rows of a few layouts.
Bytes SampleBySample(const StripCase& c, ByteOrder order, const Bytes& cut, uint64_t dataStart) {
    const uint32_t bytes = (c.bits + 7) / 8;
    const uint64_t stride = (uint64_t(c.width) * 3 + 3) & ~uint64_t(3);
    Bytes out(stride * c.height, 0);
    uint64_t at = dataStart;
    for (uint32_t y = 0; y < c.height; ++y)
        for (uint32_t x = 0; x < c.width; ++x) {
            if (at >= cut.size() + 1) return out;
            uint8_t value[4] = {};
            for (uint32_t s = 0; s < c.samples; ++s, at += bytes) {
                uint32_t v = 0;
                for (uint32_t b = 0; b < bytes; ++b) {
                    const uint32_t byte = at + b < cut.size() ? cut[at + b] : 0;
                    v = order == ByteOrder::Big ? (v << 8) | byte : v | (byte << (8 * b));
                }
                value[s] = uint8_t(c.bits > 8 ? v >> (c.bits - 8) : v);
            }
            uint8_t* p = out.data() + y * stride + x * 3;
            if (c.samples == 1) {
                p[0] = p[1] = p[2] = c.photometric == 0 ? uint8_t(255 - value[0]) : value[0];
            } else {
                p[0] = value[2];
                p[1] = value[1];
                p[2] = value[0];
            }
            if (at > cut.size()) return out;  // this pixel ran out of file
        }
    return out;
}

TEST(StripsDamaged, CutAnywhereAsSampleBySample) {
    const StripCase cases[] = {{"Rgb8", 7, 5, 3, 8, 2, 1, 2, 1, true},
                               {"Rgba8", 5, 4, 4, 8, 2, 1, 4, 1, true},
                               {"Rgb16", 5, 4, 3, 16, 2, 1, 3, 1, true},
                               {"WhiteIsZero8", 9, 3, 1, 8, 0, 1, 3, 1, true},
                               {"Grey16", 6, 3, 1, 16, 1, 1, 1, 1, true}};
    for (const StripCase& c : cases) {
        for (ByteOrder order : {ByteOrder::Big, ByteOrder::Little}) {
            // The strips are the file's last bytes: the directory comes first.
            TiffBuilder b(order);
            fixtures::Directory& d = b.AddDirectory();
            const Bytes data = StripData(c, order);
            fixtures::Ref blob = b.AddBlob(data);
            const uint64_t rowBytes = data.size() / c.height;
            std::vector<Word> offsets;
            for (uint32_t y = 0; y < c.height; y += c.rowsPerStrip)
                offsets.push_back(Word::OffsetOf(blob, int64_t(y * rowBytes)));
            d.Long(256, {c.width}).Long(257, {c.height}).Short(258, std::vector<Word>(c.samples, Word(c.bits)));
            d.Short(262, {c.photometric}).Short(277, {c.samples}).Long(278, {c.rowsPerStrip}).Long(273, offsets);
            const Bytes full = b.Build();
            const uint64_t start = b.OffsetOf(blob);
            for (uint64_t end = full.size() - 2 * rowBytes; end <= full.size(); ++end) {
                const Bytes cut = fixtures::Truncated(full, size_t(end));
                nef::TiffPage page(order == ByteOrder::Big);
                ASSERT_TRUE(Decode(cut, order, page)) << c.name;
                const Bytes want = SampleBySample(c, order, cut, start);
                ASSERT_EQ(0, std::memcmp(page.bits.pixels.get(), want.data(), want.size()))
                    << c.name << " " << OrderName(order) << " cut at " << end - start;
            }
        }
    }
}

TEST(StripsDamaged, SizeWithoutStripsIsBlack) {
    StripCase c{"NoOffsets", 160, 120, 3, 8, 2, 1, 120, 1, true};
    nef::TiffPage page(true);
    ASSERT_TRUE(Decode(StripTiff(c, ByteOrder::Big, 1, false), ByteOrder::Big, page));
    ASSERT_EQ(page.bits.width, 160);
    ASSERT_EQ(page.bits.height, 120);
    for (uint64_t i = 0; i < page.bits.Stride() * 120; ++i) ASSERT_EQ(page.bits.pixels[i], 0) << i;
}

TEST(StripsDamaged, GiantClaimInATinyFileIsRefused) {
    // Without a bound these would allocate gigabytes of black pixels.
    for (uint32_t side : {20000u, 60000u, 65535u}) {
        TiffBuilder b(ByteOrder::Big);
        b.AddDirectory()
            .Long(256, {side}).Long(257, {side}).Short(258, {8, 8, 8}).Short(262, {2})
            .Short(277, {3}).Long(273, {8});
        nef::TiffPage page(true);
        EXPECT_FALSE(Decode(b.Build(), ByteOrder::Big, page)) << side;
        EXPECT_FALSE(page.bits);
    }
}

// TIFF lets StripOffsets be SHORT as well as LONG; both name the same strips.
TEST(StripsLayout, ShortStripOffsetsAreOffsetsToo) {
    for (ByteOrder order : {ByteOrder::Big, ByteOrder::Little}) {
        TiffBuilder b(order);
        fixtures::Ref top = b.AddBlob(Bytes{10, 20});
        fixtures::Ref bottom = b.AddBlob(Bytes{30, 40});
        b.AddDirectory().Long(256, {2}).Long(257, {2}).Short(258, {8}).Short(262, {1}).Short(277, {1})
            .Short(273, {fixtures::Word::OffsetOf(top), fixtures::Word::OffsetOf(bottom)}).Long(278, {1});
        nef::TiffPage page(order == ByteOrder::Big);
        ASSERT_TRUE(Decode(b.Build(), order, page));
        const uint8_t* p = page.bits.pixels.get();
        EXPECT_EQ(p[0], 10);
        EXPECT_EQ(p[3], 20);
        EXPECT_EQ(p[8], 30);
        EXPECT_EQ(p[11], 40);
    }
}

// ReadStrips on its own takes any byte-aligned sample width (only
// LoadImage refuses samples wider than 32 bits). With 40-bit samples it must
// not read 5 bytes into its 4-byte sample buffer.
TEST(StripsDirect, WideSamplesStayInsideTheSampleBuffer) {
    TiffBuilder b(ByteOrder::Big);
    fixtures::Ref blob = b.AddBlob(Bytes(4 * 2 * 3 * 5, 0x77));
    b.AddDirectory().Long(256, {4}).Long(257, {2}).Short(258, {40, 40, 40}).Short(262, {2}).Short(277, {3})
        .Offsets(273, {blob});
    Bytes f = b.Build();
    MemStream in(f);
    pmstd::TiffHeader h = pmstd::ReadTiffHeader(in);
    nef::LoadBudget budget(in.size());
    nef::TiffPage page(true);
    page.ReadPage(in, budget, h.firstOffset, 0);
    EXPECT_FALSE(page.LoadImage(in, budget));
    nef::TiffPage direct(true);
    direct.ReadPage(in, budget, h.firstOffset, 0);
    direct.ReadStrips(in);
    EXPECT_TRUE(direct.bits);
}

// --- Orientation -------------------------------------------------------------

// A W x H picture whose every pixel is distinct: the stored pixel (x, y)
// is lettered 'a' + y * W + x in its blue byte.
imaging::DecodedImage Unique(int32_t w, int32_t h) {
    imaging::DecodedImage img;
    img.width = w;
    img.height = h;
    uint64_t stride = img.Stride();
    img.pixels.reset(static_cast<uint8_t*>(std::calloc(stride * h, 1)));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = img.pixels.get() + y * stride + x * 3;
            p[0] = uint8_t('a' + y * w + x);
            p[1] = uint8_t(x);
            p[2] = uint8_t(100 + x + 10 * y);
        }
    return img;
}

// The picture as its pixels' letters, rows top-down split by '/'; '?' for
// a pixel whose other bytes do not belong to its letter.
std::string Letters(const imaging::DecodedImage& img, int32_t storedWidth) {
    std::string out;
    for (int32_t y = 0; y < img.height; ++y) {
        if (y) out += '/';
        for (int32_t x = 0; x < img.width; ++x) {
            const uint8_t* p = img.pixels.get() + y * img.Stride() + x * 3;
            const int label = p[0] - 'a', sx = label % storedWidth, sy = label / storedWidth;
            out += p[1] == sx && p[2] == 100 + sx + 10 * sy ? char(p[0]) : '?';
        }
    }
    return out;
}

// The stored picture of 3 x 2 pixels
//     a b c
//     d e f
// as each orientation value shows it, from the TIFF orientation table.
struct OrientationCase {
    int16_t orientation;
    const char* shown;
};

class Orientation : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(Orientation, MovesEveryPixel) {
    const OrientationCase c = GetParam();
    const int32_t w = 3, h = 2;
    nef::TiffPage page(true);
    page.width = w;
    page.height = h;
    page.orientation = c.orientation;
    page.bits = Unique(w, h);
    page.ApplyOrientation();

    EXPECT_EQ(page.orientation, 1);
    EXPECT_EQ(Letters(page.bits, w), c.shown);
    EXPECT_EQ(page.width, uint32_t(page.bits.width));
    EXPECT_EQ(page.height, uint32_t(page.bits.height));
    ExpectPadding(page.bits);
}

void PrintTo(const OrientationCase& c, std::ostream* os) { *os << c.orientation; }

INSTANTIATE_TEST_SUITE_P(AllValues, Orientation,
                         ::testing::Values(OrientationCase{-1, "abc/def"}, OrientationCase{0, "abc/def"},
                                           OrientationCase{1, "abc/def"}, OrientationCase{2, "cba/fed"},
                                           OrientationCase{3, "fed/cba"}, OrientationCase{4, "def/abc"},
                                           OrientationCase{5, "ad/be/cf"}, OrientationCase{6, "da/eb/fc"},
                                           OrientationCase{7, "fc/eb/da"}, OrientationCase{8, "cf/be/ad"},
                                           OrientationCase{9, "abc/def"}, OrientationCase{300, "abc/def"}));

TEST(OrientationTwice, SecondCallSeesOrientationOne) {
    nef::TiffPage page(true);
    page.width = 3;
    page.height = 2;
    page.orientation = 3;
    page.bits = Unique(3, 2);
    page.ApplyOrientation();
    page.ApplyOrientation();
    EXPECT_EQ(Letters(page.bits, 3), "fed/cba");
}

TEST(OrientationOnLoad, StripPageIsTurnedByItsTag) {
    nef::TiffPage page(false);
    ASSERT_TRUE(Decode(StripTiff(kRgb, ByteOrder::Little, 6), ByteOrder::Little, page));
    ASSERT_EQ(page.bits.width, 6);
    ASSERT_EQ(page.bits.height, 8);
    EXPECT_EQ(page.orientation, 1);
    // The first row of the turned picture is the first stored column, read
    // from the bottom up.
    for (int32_t x = 0; x < 6; ++x)
        EXPECT_TRUE(Near(PixelAt(page.bits, x, 0), Expected(kRgb, 0, uint32_t(5 - x)), 0)) << x;
}

}  // namespace
}  // namespace nef_test
