// Camera-written files and hostile TIFFs from the shared corpus; skipped
// when it is not there.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "fixtures/fixtures.h"
#include "shellext/tipfields.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;
using shellext::TipFields;

const fs::path kCorpus = PIXMOOR_CORPUS_DIR;

bool Extract(const Bytes& file, TipFields& fields) {
    pmstd::ifstream in(fixtures::OpenBytes(file));
    return shellext::ExtractTipFields(in, fields);
}

// Against the corpus table, as the reading rules have it. The ISO shows
// only where a Nikon note with its own header carries it (D70, D90, D1X):
// the E950's older note begins with "Nikon" but has no TIFF header ten
// bytes in, so it counts as no note; the ISO both it and the D5000 record
// in the EXIF directory is not consulted. 1/10 s reads as 0.1.
// The D5000 file's thumbnail is progressive, so measuring it scans to the
// end of the file; the EXIF directory read after it must still be there.
TEST(Corpus, CameraExif) {
    const fs::path dir = kCorpus / "camera-jpeg";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir.string();
    struct Row {
        const char* file;
        const char* model;
        const char* date;
        const char* exposure;
        const char* focalLength;
        const char* flash;
        uint16_t iso;  // the raw value: maker note first, then EXIF
    };
    const Row rows[] = {
        {"Nikon-D70.jpg", "NIKON D70", "2004:11:21 21:29:12", "1/60s f4.5 ISO 400", "70mm", "Flash", 400},
        {"Nikon-D90.jpg", "NIKON D90", "2011:04:25 01:55:30", "0.1s f3.2 ISO 250", "24mm", "No Flash", 250},
        {"Nikon-D5000.jpg", "NIKON D5000", "2011:03:12 15:36:11", "1/200s f7.1", "18mm", "No Flash", 200},
        {"Nikon-D1X.jpg", "NIKON D1X", "2003:08:06 18:04:34", "1/80s f4.8 ISO 200", "17mm", "Flash", 200},
        {"Nikon-E950.jpg", "E950", "2001:04:06 11:51:40", "1/77s f5.5", "12.8mm", "No Flash", 80},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        Bytes tiff = fixtures::ExifTiff(fixtures::ReadFile((dir / r.file).string()));
        ASSERT_FALSE(tiff.empty());
        TipFields f;
        ASSERT_TRUE(Extract(tiff, f));
        EXPECT_EQ(f.model, r.model);
        EXPECT_EQ(f.dateTime, r.date);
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
