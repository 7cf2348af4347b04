// Real files through the real COM objects: TIFF structures written by
// Nikon cameras, and damaged TIFFs that must not take the shell down.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <windows.h>
#include <psapi.h>

#include "com_support.h"
#include "support/camera_files.h"

namespace comtest {
namespace {

namespace fs = std::filesystem;

fs::path Corpus() { return fs::path(PIXMOOR_CORPUS_DIR); }

TEST(Corpus, CameraWrittenTiffsGiveTheFactsOfTheirTable) {
    PM_SKIP_WITHOUT_CAMERA_FILES();
    Apartment apartment;
    for (const testsupport::CameraFile& c : testsupport::kCameraFiles) {
        SCOPED_TRACE(c.file);
        const fixtures::Bytes tiff = testsupport::CameraTiff(c);
        ASSERT_FALSE(tiff.empty());
        fixtures::TempFile file(tiff, ".tif");

        HRESULT hr = E_FAIL;
        const std::string tip = InfoTip(file.path(), &hr);
        EXPECT_EQ(S_OK, hr);
        // Size and copyright lines depend on the file; these three do not.
        // The exposure line ends with the focal length.
        const std::string lines = std::string(c.shownDate) + "\n" + c.exposure + " " + c.focalLength + "\n";
        EXPECT_NE(std::string::npos, tip.find(lines)) << tip;
        const std::string model = std::string("\n") + c.model;
        EXPECT_EQ(model, tip.substr(tip.size() - std::min(tip.size(), model.size()))) << tip;

        Picture thumbnail = Thumbnail(file.path(), 96, 96, &hr);
        // A file with no picture that decodes says so.
        EXPECT_EQ(c.thumbnailBytes > 0 ? S_OK : WINCODEC_ERR_BADIMAGE, hr);
        EXPECT_EQ(c.thumbnailBytes > 0, thumbnail.width > 0);
        if (c.thumbnailBytes > 0) {
            EXPECT_TRUE(thumbnail.width == 96 || thumbnail.height == 96);
        }
    }
}

// What a file that gives nothing may be answered with (shellext/loadresult.h),
// and E_UNEXPECTED for anything thrown.
bool ADocumentedFailure(HRESULT hr) {
    return hr == WINCODEC_ERR_UNKNOWNIMAGEFORMAT || hr == WINCODEC_ERR_BADIMAGE ||
           hr == WINCODEC_ERR_IMAGESIZEOUTOFRANGE || hr == E_OUTOFMEMORY || hr == E_FAIL || hr == E_UNEXPECTED;
}

// Extract and GetInfoTip over every file of a folder: each call returns one
// of its documented results, S_OK exactly with a picture, and the process
// lives on. Returns the number of files tried.
int ThroughTheObjects(const fs::path& folder) {
    Apartment apartment;
    int files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string path = entry.path().string();
        SCOPED_TRACE(path);
        for (int box : {96, 256}) {
            HRESULT hr = E_FAIL;
            Picture picture = Thumbnail(path, box, box, &hr);
            EXPECT_TRUE(hr == S_OK || ADocumentedFailure(hr)) << std::hex << hr;
            EXPECT_EQ(hr == S_OK, picture.width > 0) << std::hex << hr;
            if (picture.width > 0) {
                EXPECT_TRUE(picture.width <= box && picture.height <= box);
            }
        }
        HRESULT hr = E_FAIL;
        InfoTip(path, &hr);
        EXPECT_TRUE(hr == S_OK || ADocumentedFailure(hr)) << std::hex << hr;
        ++files;
    }
    return files;
}

// The shell's process must stay small however hostile the files: the
// reader's limits keep any one picture to 64 Mpx (192 MiB).
constexpr SIZE_T kPeakBytes = SIZE_T(1) << 30;

void ExpectBoundedMemory() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters));
    EXPECT_GT(counters.PeakWorkingSetSize, SIZE_T(0));
    EXPECT_LT(counters.PeakWorkingSetSize, kPeakBytes);
    std::printf("peak working set %zu MiB\n", size_t(counters.PeakWorkingSetSize >> 20));
}

TEST(Corpus, DamagedTiffsNeverTakeTheProcessDown) {
    const fs::path folder = Corpus() / "bad-tiff";
    if (!fs::is_directory(folder)) GTEST_SKIP() << "corpus not found at " << folder.string();
    EXPECT_GT(ThroughTheObjects(folder), 0);
    ExpectBoundedMemory();
}

// Inputs the fuzzing campaign found to reach the most distinct code paths.
TEST(Corpus, FuzzOutputsNeverTakeTheProcessDown) {
    const fs::path folder = fs::path(PIXMOOR_FUZZ_OUTPUTS_DIR);
    ASSERT_TRUE(fs::is_directory(folder)) << folder.string();
    EXPECT_GT(ThroughTheObjects(folder), 100);
    ExpectBoundedMemory();
}

}  // namespace
}  // namespace comtest
