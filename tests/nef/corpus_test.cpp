// Real files: TIFF structures written by cameras, and hostile TIFFs.
#include <cstring>
#include <filesystem>

#include "nef_test_util.h"
#include "support/camera_files.h"

namespace testsupport {
// Teaches the printing of failing parameters about CameraFile; it stands in testsupport so that
// lookup by argument type can find it.
PM_PRINT_BY_NAME(CameraFile)
}  // namespace testsupport

namespace nef_test {
namespace {

namespace fs = std::filesystem;

fs::path CorpusDir(const char* sub) { return fs::path(PIXMOOR_CORPUS_DIR) / sub; }

// GTEST_SKIP returns from the enclosing function, so this works only in the body of a test. The
// static_assert takes the semicolon written after the macro.
#define SKIP_WITHOUT(sub)                                                              \
    if (!fs::is_directory(CorpusDir(sub))) GTEST_SKIP() << "no corpus folder " << sub; \
    static_assert(true, "")

// A small reader of its own, so that the expectations do not come from the
// code under test.
struct Tiny {
    // Held by reference: the bytes must outlive the reader.
    const Bytes& b;
    bool big;
    // A read past the end gives 0, so a cut directory looks empty or lacks its tag, and the reader
    // never leaves the buffer.
    uint32_t U16(size_t at) const {
        if (at + 2 > b.size()) return 0;
        return big ? uint32_t(b[at] << 8 | b[at + 1]) : uint32_t(b[at + 1] << 8 | b[at]);
    }
    uint32_t U32(size_t at) const {
        if (at + 4 > b.size()) return 0;
        return big ? U16(at) << 16 | U16(at + 2) : U16(at + 2) << 16 | U16(at);
    }
    // Value of a LONG or SHORT tag of the directory at offset, or 0.
    uint32_t Tag(uint32_t dir, uint16_t tag) const {
        const uint32_t n = U16(dir);
        for (uint32_t k = 0; k < n; ++k) {
            const size_t e = dir + 2 + 12 * size_t(k);
            // Type 3 is SHORT, which fills the first two bytes of the four-byte value field. Read
            // as a LONG in big-endian order, a 6 would come out as 0x60000.
            if (U16(e) == tag) return U16(e + 2) == 3 ? U16(e + 8) : U32(e + 8);
        }
        return 0;
    }
    // The link follows the two-byte count and the 12-byte entries: a directory at 8 with 3 entries
    // has it at 8 + 2 + 36 = 46.
    uint32_t Next(uint32_t dir) const { return U32(dir + 2 + 12 * size_t(U16(dir))); }
};

// Walks the JPEG segments from behind the start marker to the first frame header. Leaves w and h
// alone when it finds none.
bool FrameSize(const uint8_t* j, size_t n, uint32_t& w, uint32_t& h) {
    size_t i = 2;
    while (i + 9 <= n && j[i] == 0xFF) {
        const uint8_t code = j[i + 1];
        if (code >= 0xC0 && code <= 0xC2) {
            h = uint32_t(j[i + 5] << 8 | j[i + 6]);
            w = uint32_t(j[i + 7] << 8 | j[i + 8]);
            return true;
        }
        // The stored length counts its own two bytes but not the marker: FF E0 00 10 moves on by 2
        // + 16 = 18.
        i += 2 + (size_t(j[i + 2]) << 8 | j[i + 3]);
    }
    return false;
}

class CameraTiff : public ::testing::TestWithParam<testsupport::CameraFile> {};

TEST_P(CameraTiff, ThumbnailOfTheSecondDirectory) {
    PM_SKIP_WITHOUT_CAMERA_FILES();
    const testsupport::CameraFile& c = GetParam();
    Bytes tiff = testsupport::CameraTiff(c);
    ASSERT_GE(tiff.size(), 8u) << "no Exif segment in " << c.file;

    Tiny t{tiff, tiff[0] == 'M'};
    const uint32_t ifd1 = t.Next(t.U32(4));
    const uint32_t at = ifd1 ? t.Tag(ifd1, 513) : 0, length = ifd1 ? t.Tag(ifd1, 514) : 0;
    // A missing second directory, offset or length each counts as a thumbnail of 0 bytes.
    EXPECT_EQ(at ? length : 0, c.thumbnailBytes);

    for (bool smallFirst : {true, false}) {
        Loaded l = Load(tiff, smallFirst);
        if (!c.thumbnailBytes) {
            EXPECT_FALSE(l.ok);
            continue;
        }
        // Added in 64 bits, so that a large offset cannot wrap round and pass.
        ASSERT_LE(uint64_t(at) + length, tiff.size());
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(FrameSize(&tiff[at], length, w, h));
        ASSERT_TRUE(l.ok) << (smallFirst ? "smallest" : "largest");
        EXPECT_EQ(uint32_t(l.image.width), w);
        EXPECT_EQ(uint32_t(l.image.height), h);
    }
}

INSTANTIATE_TEST_SUITE_P(Nikon, CameraTiff, ::testing::ValuesIn(testsupport::kCameraFiles), testsupport::ByName());

TEST(HostileTiff, EveryFileReturns) {
    SKIP_WITHOUT("bad-tiff");
    size_t files = 0, pictures = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(CorpusDir("bad-tiff"))) {
        if (!e.is_regular_file()) continue;
        const std::string path = e.path().string();
        SCOPED_TRACE(path);
        ++files;
        for (bool smallFirst : {true, false}) {
            imaging::DecodedImage img;
            nef::CropRect crop;
            bool ok = false;
            // Caught here so that one file's failure does not end the run over the others.
            try {
                ok = nef::LoadPreview(path.c_str(), smallFirst, img, crop);
            } catch (const std::bad_alloc&) {
                ADD_FAILURE() << "allocation failure";  // the limits should have refused it first
            }
            EXPECT_EQ(ok, bool(img.pixels));
            if (!ok) continue;
            ++pictures;
            EXPECT_GT(img.width, 0);
            EXPECT_GT(img.height, 0);
            EXPECT_LE(uint64_t(img.width) * uint64_t(img.height), nef::ReaderLimits::maxPixels);
        }
        // Reached also when both loads failed: the page limit must hold for files without a
        // picture too.
        pmstd::ifstream in(path.c_str());
        pmstd::TiffHeader h = pmstd::ReadTiffHeader(in);
        if (!h.valid) continue;
        nef::PageList pages;
        nef::ReadPageList(in, h, pages);
        EXPECT_LE(pages.size(), nef::ReaderLimits::maxPages);
    }
    // A nearly empty folder would otherwise pass without testing much.
    EXPECT_GT(files, 100u);
    RecordProperty("pictures", int(pictures));
}

}  // namespace
}  // namespace nef_test
