// A thumbnail drawn row by row as its preview decodes has the bytes of the
// whole picture reduced: on fixtures of every decode scale, on pictures that
// are turned or not JPEG (drawn whole), on a preview that fails after its
// first rows, on the fuzzers' regression inputs and on the corpus.
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/photo_nef.h"
#include "imaging/resample.h"
#include "nef/thumbnail.h"
#include "nef_test_util.h"

namespace nef_test {
namespace {

namespace fs = std::filesystem;

// Memory for each size asked, each made anew and filled with a mark, so
// that a byte left unwritten shows.
class Canvas : public nef::ThumbnailCanvas {
public:
    explicit Canvas(int32_t bytesPerPixel) : bytesPerPixel_(bytesPerPixel) {}

    imaging::PixelTarget Make(int32_t width, int32_t height) override {
        ++made;
        const uint64_t stride = uint64_t(width) * uint64_t(bytesPerPixel_) + 3;
        pixels.assign(stride * uint64_t(height), 0xCD);
        return imaging::PixelTarget{pixels.data(), width, height, stride, bytesPerPixel_};
    }

    std::vector<uint8_t> pixels;
    int made = 0;

private:
    int32_t bytesPerPixel_;
};

struct Drawn {
    nef::Picture picture;
    std::vector<uint8_t> pixels;
    int made = 0;
};

Drawn RowByRow(const Bytes& file, int32_t boxWidth, int32_t boxHeight, int32_t bytesPerPixel) {
    MemStream in(file);
    Canvas canvas(bytesPerPixel);
    Drawn d;
    d.picture = nef::DrawThumbnail(in, boxWidth, boxHeight, canvas);
    d.pixels = std::move(canvas.pixels);
    d.made = canvas.made;
    return d;
}

// The picture loaded whole, then reduced.
Drawn Whole(const Bytes& file, int32_t boxWidth, int32_t boxHeight, int32_t bytesPerPixel) {
    MemStream in(file);
    Drawn d;
    d.picture = nef::LoadPicture(in, nef::ThumbnailRequest(boxWidth, boxHeight));
    if (d.picture.failure != nef::LoadFailure::None) return d;
    Canvas canvas(bytesPerPixel);
    EXPECT_TRUE(nef::ReduceInto(d.picture, canvas.Make(d.picture.fit.width, d.picture.fit.height)));
    d.pixels = std::move(canvas.pixels);
    return d;
}

// Both ways for the box at 3 and 4 bytes per pixel; whether the rows were
// handed on.
bool ExpectSameBothWays(const Bytes& file, int32_t boxWidth, int32_t boxHeight, const std::string& what) {
    bool handedOn = false;
    for (int32_t bytesPerPixel : {3, 4}) {
        SCOPED_TRACE(what + ", box " + std::to_string(boxWidth) + "x" + std::to_string(boxHeight) + ", " +
                     std::to_string(bytesPerPixel) + " bytes per pixel");
        const Drawn rows = RowByRow(file, boxWidth, boxHeight, bytesPerPixel);
        const Drawn whole = Whole(file, boxWidth, boxHeight, bytesPerPixel);
        EXPECT_EQ(whole.picture.failure, rows.picture.failure);
        EXPECT_FALSE(rows.picture.image.pixels);
        if (whole.picture.failure != nef::LoadFailure::None) continue;
        EXPECT_EQ(whole.picture.fit.width, rows.picture.fit.width);
        EXPECT_EQ(whole.picture.fit.height, rows.picture.fit.height);
        EXPECT_TRUE(rows.pixels == whole.pixels);
        handedOn = rows.picture.handedOn;
    }
    return handedOn;
}

fixtures::NefOptions Preview(uint32_t width, uint32_t height) {
    fixtures::NefOptions o;
    o.previewWidth = width;
    o.previewHeight = height;
    return o;
}

TEST(DrawThumbnail, RowByRowGivesTheWholePicturesBytes) {
    struct Case {
        const char* name;
        fixtures::NefOptions options;
        int32_t boxWidth, boxHeight;
        bool handedOn;
    };
    fixtures::NefOptions progressive = Preview(3008, 2000);
    progressive.previewProgressive = true;
    fixtures::NefOptions grey = Preview(1200, 800);
    grey.previewComponents = 1;
    fixtures::NefOptions turned = Preview(3008, 2000);
    turned.orientation = 6;  // carried over from the main page
    fixtures::NefOptions turnedPreview = Preview(3008, 2000);
    turnedPreview.previewOrientation = 8;
    fixtures::NefOptions uncropped = Preview(3008, 2000);
    uncropped.raw = false;
    // The largest page is the preview, whose tags disagree with its stream:
    // its proportions for the crop are the stream's once it has decoded.
    fixtures::NefOptions misnamed = Preview(640, 1200);
    misnamed.raw = false;
    misnamed.previewSizeTags = true;
    fixtures::JpegOptions stream;
    stream.width = 1200;
    stream.height = 800;
    misnamed.previewJpeg = fixtures::EncodeJpeg(stream);
    const Case cases[] = {
        {"3/8 for 1024", Preview(3008, 2000), 1024, 1024, true},
        {"1/8 for 256", Preview(3008, 2000), 256, 256, true},
        // Totals past the 16-bit code's, summed rows first in 32 bits.
        {"a box of other proportions", Preview(3008, 2000), 300, 90, true},
        {"full size, cropped", Preview(640, 424), 600, 600, true},
        // Totals past 32-bit sums: drawn whole.
        {"5/8, odd sides", Preview(2001, 1337), 1024, 1024, false},
        {"progressive", progressive, 1024, 1024, true},
        {"grey preview", grey, 256, 256, true},
        {"no crop", uncropped, 1024, 1024, true},
        {"tags that disagree with the stream", misnamed, 256, 256, true},
        {"turned by the main page", turned, 256, 256, false},
        {"turned preview", turnedPreview, 1024, 1024, false},
        {"the strip thumbnail", Preview(640, 424), 96, 96, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.handedOn, ExpectSameBothWays(fixtures::MakeNef(c.options), c.boxWidth, c.boxHeight, c.name))
            << c.name;
}

// The preview's entropy-coded data ends in a Huffman table that cannot be:
// libjpeg gives up after handing on the rows, and the thumbnail page is
// drawn instead, into memory made anew for its size.
TEST(DrawThumbnail, APreviewThatFailsLateGivesWayToTheNextPicture) {
    Bytes file = fixtures::MakeNef(Preview(3008, 2000));
    const uint8_t sos[] = {0xFF, 0xDA};
    auto scan = std::search(file.begin(), file.end(), std::begin(sos), std::end(sos));
    ASSERT_NE(file.end(), scan);
    const uint8_t eoi[] = {0xFF, 0xD9};
    auto end = std::search(scan, file.end(), std::begin(eoi), std::end(eoi));
    ASSERT_NE(file.end(), end);
    const uint8_t badTable[] = {0xFF, 0xC4, 0x00, 0x03, 0x00};
    ASSERT_GT(end - scan, 100);
    std::copy(std::begin(badTable), std::end(badTable), end - 5);

    const Drawn whole = Whole(file, 256, 256, 3);
    ASSERT_EQ(nef::LoadFailure::None, whole.picture.failure);
    EXPECT_EQ(160, whole.picture.fullWidth) << "the thumbnail page";
    const Drawn rows = RowByRow(file, 256, 256, 3);
    ASSERT_EQ(nef::LoadFailure::None, rows.picture.failure);
    EXPECT_FALSE(rows.picture.handedOn);
    EXPECT_EQ(2, rows.made);
    EXPECT_TRUE(rows.pixels == whole.pixels);
}

TEST(DrawThumbnail, CameraPicturesRowByRowAsWhole) {
    const std::string folder = std::string(PIXMOOR_CORPUS_DIR) + "/camera-jpeg";
    if (!fs::is_directory(folder)) GTEST_SKIP() << "no corpus folder camera-jpeg";
    for (const fixtures::PhotoNef& nef : fixtures::CameraPhotoNefs(folder)) {
        for (int32_t box : {256, 1024}) EXPECT_TRUE(ExpectSameBothWays(nef.file, box, box, nef.name)) << nef.name;
    }
}

TEST(DrawThumbnail, FuzzRegressionInputsAndTheCorpusRowByRowAsWhole) {
    std::vector<fs::path> files = FilesUnder(fs::path(PIXMOOR_FUZZ_REGRESSION_DIR) / "campaign");
    ASSERT_FALSE(files.empty());
    const fs::path corpus(PIXMOOR_CORPUS_DIR);
    if (fs::is_directory(corpus))
        for (const fs::path& path : FilesUnder(corpus))
            if (path.extension() != ".md") files.push_back(path);
    for (const fs::path& path : files) {
        const Bytes file = ReadWhole(path);
        for (int32_t box : {256, 1024}) ExpectSameBothWays(file, box, box, path.filename().string());
    }
}

}  // namespace
}  // namespace nef_test
