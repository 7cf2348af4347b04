// The thumbnail provider through CoCreateInstance and a stream, against the
// extractor that Explorer's legacy path uses for the same file.
#include <gtest/gtest.h>

#include <thumbcache.h>

#include <filesystem>
#include <string>

#include "com_support.h"
#include "support/camera_files.h"
#include "test_stream.h"

namespace comtest {
namespace {

namespace fs = std::filesystem;

// Feeds file bytes to the thumbnail provider through a stream and checks the HBITMAP that comes
// back. ProviderThumbnail runs one request and keeps the answer in a ProviderResult, whose
// defaults describe a failed one. ExpectSameAsExtractor also draws the same bytes through the
// extractor, from a temporary file, and compares the two pictures. The tests use these helpers on
// generated files, streams with faults, camera files and a folder of damaged TIFFs; one talks to
// the COM interfaces directly to check that Initialize must come before GetThumbnail.
struct ProviderResult {
    HRESULT hr = E_FAIL;
    Picture picture;
    WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
    int bitsPerPixel = 0;
    bool topDown = false;
};

// Asserts nothing itself, so callers can also use it for requests that are meant to fail. The
// result carries what was read from the bitmap, not the handle.
ProviderResult ProviderThumbnail(const fixtures::Bytes& file, UINT cx, const StreamFaults& faults = {}) {
    ComPtr<IStream> stream;
    MakeStream(file, stream, faults);
    shellclient::ProviderThumbnail got = shellclient::ProvideThumbnail(stream.Get(), cx);
    ProviderResult result;
    result.hr = got.result;
    result.alpha = got.alpha;
    // Without a bitmap the depth stays 0 and topDown false, so a success code that came with no
    // bitmap still fails the caller's checks.
    if (HBITMAP bitmap = got.bitmap.get()) {
        DIBSECTION section{};
        // GetObject fills a whole DIBSECTION just for a DIB section. For a device-dependent bitmap
        // it returns the smaller size of a BITMAP, and the depth then stays 0.
        if (GetObject(bitmap, sizeof section, &section) == sizeof section) result.bitsPerPixel = section.dsBm.bmBitsPixel;
        result.picture = ReadBitmap(bitmap);
        // Top-down: the first row in memory is the picture's top row.
        if (result.bitsPerPixel == 32 && section.dsBm.bmBits && result.picture.width > 0) {
            // A 32-bit DIB stores blue, green, red, alpha: a top left pixel of red 10, green 20,
            // blue 30 must lie in memory as 30, 20, 10, 255.
            const auto* first = static_cast<const uint8_t*>(section.dsBm.bmBits);
            const fixtures::Rgb top = result.picture.At(0, 0);
            result.topDown = first[0] == top.b && first[1] == top.g && first[2] == top.r && first[3] == 0xFF;
        }
    }
    return result;
}

// The provider's picture for cx equals the extractor's for a cx by cx box.
void ExpectSameAsExtractor(const fixtures::Bytes& file, UINT cx) {
    SCOPED_TRACE(cx);
    // Has to outlive the Thumbnail call, which reads the file by its path.
    fixtures::TempFile onDisk(file);
    HRESULT extracted = E_FAIL;
    const Picture expected = Thumbnail(onDisk.path(), int(cx), int(cx), &extracted);
    // The extractor must have drawn a real picture, or two failures could pass for a match. An
    // ASSERT in this helper leaves the helper alone; the caller's loop goes on with its next size.
    ASSERT_EQ(S_OK, extracted);
    ASSERT_GT(expected.width, 0);

    const ProviderResult got = ProviderThumbnail(file, cx);
    ASSERT_EQ(S_OK, got.hr);
    EXPECT_EQ(WTSAT_RGB, got.alpha);
    EXPECT_EQ(32, got.bitsPerPixel);
    EXPECT_TRUE(got.topDown);
    // Sizes are compared on their own first because the picture comparison says just yes or no.
    EXPECT_EQ(expected.width, got.picture.width);
    EXPECT_EQ(expected.height, got.picture.height);
    EXPECT_TRUE(expected == got.picture) << "pixels differ";
}

class Provider : public ::testing::Test {
protected:
    // As a member it is built before the test body and destroyed after the body's locals, so
    // interface pointers held there are released first.
    Apartment apartment;
};

// Two byte orders, four orientations, two shapes and four boxes make 64 comparisons. In TIFF terms
// 1 is upright, 3 a half turn, and 6 and 8 are quarter turns, which swap width and height.
TEST_F(Provider, SamePictureAsTheExtractor) {
    for (fixtures::ByteOrder order : {fixtures::ByteOrder::Big, fixtures::ByteOrder::Little})
        for (int orientation : {1, 3, 6, 8})
            for (bool portrait : {false, true}) {
                SCOPED_TRACE(std::string(order == fixtures::ByteOrder::Big ? "MM" : "II") + " orientation " +
                             std::to_string(orientation) + (portrait ? " portrait" : " landscape"));
                fixtures::NefOptions o = SampleNef();
                o.order = order;
                o.orientation = orientation;
                if (portrait) {
                    o.thumbWidth = 120;
                    o.thumbHeight = 160;
                    o.previewWidth = 424;
                    o.previewHeight = 640;
                    o.rawWidth = 2000;
                    o.rawHeight = 3008;
                }
                const fixtures::Bytes file = fixtures::MakeNef(o);
                // 160 is the last box drawn from the small picture.
                for (UINT cx : {96u, 160u, 161u, 256u}) ExpectSameAsExtractor(file, cx);
            }
}

TEST_F(Provider, AJpegNamedNefAsTheExtractorDrawsIt) {
    const fixtures::Bytes file = fixtures::MakeJpegFile(fixtures::JpegFileOptions());
    for (UINT cx : {96u, 256u}) ExpectSameAsExtractor(file, cx);
}

TEST_F(Provider, InitialisedOnceAndOnlyThen) {
    ComPtr<IThumbnailProvider> provider;
    ASSERT_EQ(S_OK, CoCreateInstance(pixmoor::CLSID_NefThumbnailProvider, nullptr, CLSCTX_INPROC_SERVER,
                                     __uuidof(IThumbnailProvider), &provider));
    // Starts as a non-null dummy, so the null found after the failed call shows that GetThumbnail
    // cleared it.
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(1);
    WTS_ALPHATYPE alpha = WTSAT_ARGB;
    EXPECT_EQ(E_UNEXPECTED, provider->GetThumbnail(96, &bitmap, &alpha));
    EXPECT_EQ(nullptr, bitmap);
    // The object is still uninitialised here, yet the answer is E_POINTER: the null pointer is
    // noticed before the missing stream.
    EXPECT_EQ(E_POINTER, provider->GetThumbnail(96, nullptr, &alpha));

    ComPtr<IInitializeWithStream> init;
    ASSERT_EQ(S_OK, provider->QueryInterface(IID_IInitializeWithStream, &init));
    // A refused null stream does not use up the one allowed initialisation; the call with the
    // first stream still succeeds.
    EXPECT_EQ(E_INVALIDARG, init->Initialize(nullptr, STGM_READ));
    ComPtr<IStream> first, second;
    MakeStream(fixtures::MakeNef(SampleNef()), first);
    MakeStream(fixtures::MakeNef(SampleNef()), second);
    EXPECT_EQ(S_OK, init->Initialize(first.Get(), STGM_READ));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED), init->Initialize(second.Get(), STGM_READ));
    EXPECT_EQ(E_INVALIDARG, provider->GetThumbnail(0, &bitmap, &alpha));
    ASSERT_EQ(S_OK, provider->GetThumbnail(96, &bitmap, &alpha));
    // The stream is kept: a second request reads it again.
    HBITMAP again = nullptr;
    ASSERT_EQ(S_OK, provider->GetThumbnail(256, &again, &alpha));
    // A width of 256 shows that the earlier 96 pixel answer was not handed out again. Both bitmaps
    // belong to the caller, hence the DeleteObject calls.
    EXPECT_EQ(256, ReadBitmap(again).width);
    DeleteObject(bitmap);
    DeleteObject(again);
}

// Streams as a damaged disk or a network share may give them: a failure or
// a picture within the box, never a crash.
TEST_F(Provider, FaultyStreamsGiveAFailureOrAPicture) {
    const fixtures::Bytes file = fixtures::MakeNef(SampleNef());
    StreamFaults shortReads;
    // A stream may return fewer bytes than asked for. Seven is odd, so two and four byte fields
    // get split between reads, and the picture must still come out the same.
    shortReads.maxRead = 7;
    for (UINT cx : {96u, 256u}) {
        SCOPED_TRACE(cx);
        EXPECT_TRUE(ProviderThumbnail(file, cx).picture == ProviderThumbnail(file, cx, shortReads).picture);

        StreamFaults cases[4];
        cases[0].failFrom = file.size() / 2;  // fails mid-read
        cases[1].failFrom = 8;                // fails after the header
        cases[2].statSize = file.size() * 4;  // shorter than it says
        cases[3].statFails = true;
        for (const StreamFaults& faults : cases) {
            const ProviderResult got = ProviderThumbnail(file, cx, faults);
            // Rules out S_FALSE and other success codes: a result is either exactly S_OK or a
            // failure.
            EXPECT_TRUE(got.hr == S_OK || FAILED(got.hr)) << std::hex << got.hr;
            // Holds in both directions: S_OK needs a picture, and a failure must not bring one.
            EXPECT_EQ(got.hr == S_OK, got.picture.width > 0);
            EXPECT_LE(got.picture.width, int(cx));
            EXPECT_LE(got.picture.height, int(cx));
        }
    }
    // Not TIFF-structured: no picture.
    EXPECT_TRUE(FAILED(ProviderThumbnail(fixtures::Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}, 96).hr));
}

fs::path Corpus() { return fs::path(PIXMOOR_CORPUS_DIR); }

TEST_F(Provider, CameraWrittenTiffsAsTheExtractorDrawsThem) {
    PM_SKIP_WITHOUT_CAMERA_FILES();
    for (const testsupport::CameraFile& c : testsupport::kCameraFiles) {
        SCOPED_TRACE(c.file);
        const fixtures::Bytes tiff = testsupport::CameraTiff(c);
        // Empty input could make the provider fail as well, which the branch below would take for
        // the expected refusal.
        ASSERT_FALSE(tiff.empty());
        if (c.thumbnailBytes == 0) {
            // The D1X's TIFF holds no picture the reader can decode.
            EXPECT_TRUE(FAILED(ProviderThumbnail(tiff, 96).hr));
            continue;
        }
        for (UINT cx : {96u, 256u}) ExpectSameAsExtractor(tiff, cx);
    }
}

TEST_F(Provider, DamagedTiffsDoNotHurt) {
    const fs::path folder = Corpus() / "bad-tiff";
    if (!fs::is_directory(folder)) GTEST_SKIP() << "corpus not found at " << folder.string();
    int files = 0, pictures = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().string());
        const fixtures::Bytes bytes = fixtures::ReadFile(entry.path().string());
        for (UINT cx : {96u, 256u}) {
            const ProviderResult got = ProviderThumbnail(bytes, cx);
            EXPECT_TRUE(got.hr == S_OK || FAILED(got.hr));
            EXPECT_LE(got.picture.width, int(cx));
            EXPECT_LE(got.picture.height, int(cx));
            // Adds 0 or 1 for each size, so ten files can count up to twenty pictures. The total
            // is printed and not checked, as a damaged file may or may not still hold a picture.
            pictures += got.picture.width > 0;
        }
        ++files;
    }
    // An empty folder would otherwise pass without a single request.
    EXPECT_GT(files, 0);
    std::printf("bad-tiff: %d files, %d pictures at 96 or 256\n", files, pictures);
}

}  // namespace
}  // namespace comtest
