// Camera-written files and hostile TIFFs from the shared corpus; skipped
// when it is not there.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "fixtures/fixtures.h"
#include "shellext/tipfields.h"
#include "support/camera_files.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;
using shellext::TipFields;

const fs::path kCorpus = PIXMOOR_CORPUS_DIR;

bool Extract(const Bytes& file, TipFields& fields) {
    pmstd::ifstream in(fixtures::OpenBytes(file));
    return shellext::ExtractTipFields(in, fields);
}

// Against the corpus table, as the reading rules have it (the ISO: see
// support/camera_files.h). The D5000 file's thumbnail is progressive and
// measured from its frame header; the EXIF directory read after it must
// still be there.
TEST(Corpus, CameraExif) {
    PM_SKIP_WITHOUT_CAMERA_FILES();
    for (const testsupport::CameraFile& r : testsupport::kCameraFiles) {
        SCOPED_TRACE(r.file);
        Bytes tiff = testsupport::CameraTiff(r);
        ASSERT_FALSE(tiff.empty());
        TipFields f;
        ASSERT_TRUE(Extract(tiff, f));
        EXPECT_EQ(f.model, r.model);
        EXPECT_EQ(f.dateTime, r.dateTime);
        EXPECT_EQ(f.exposure, r.exposure);
        EXPECT_EQ(f.focalLength, r.focalLength);
        EXPECT_EQ(f.flash, r.flash);

        pmstd::ifstream in(fixtures::OpenBytes(tiff));
        shellext::ExifValues v;
        ASSERT_TRUE(shellext::ReadExifValues(in, v));
        EXPECT_EQ(v.Iso(), r.iso);
    }
}

// Damaged and hostile files must come back, with or without fields.
TEST(Corpus, HostileTiffsDoNotHurt) {
    const fs::path dir = kCorpus / "bad-tiff";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir.string();
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().filename().string());
        TipFields f;
        shellext::ExtractTipFields(entry.path().string().c_str(), f);
        EXPECT_LT(f.model.size() + f.dateTime.size() + f.comment.size() + f.copyright.size(), 64u << 20);
        ++files;
    }
    EXPECT_GT(files, 0);
}

}  // namespace
