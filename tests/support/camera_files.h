// The camera-written files of the corpus (camera-jpeg/) and what each
// holds: the facts of the corpus's README table, with exiftool's reading
// where the table is silent, in each form a suite compares (the tip's, the
// property store's). One row a file, for every suite that reads them.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "fixtures/fixtures.h"

namespace testsupport {

struct CameraFile {
    const char* name;  // the camera, for case names
    const char* file;
    const char* make;
    const char* model;
    const char* dateTime;  // as the file writes it
    const char* shownDate;  // as the tip shows it to the user
    // The tip's exposure field (1/10 s reads 0.1s). The ISO shows only
    // where a Nikon note with its own header carries it (D70, D90, D1X):
    // the E950's older note has no TIFF header ten bytes in and the
    // D5000's rewritten file has no such note.
    const char* exposure;
    const char* focalLength;  // the tip's
    const char* flash;        // the tip's
    uint16_t iso;             // the raw value: maker note first, then EXIF
    // As the property store gives them.
    const char* exposureSeconds;
    const char* fNumber;
    const char* focalMillimetres;
    uint8_t flashValue;  // EXIF's Flash
    // The picture's Orientation, 0 where the file has none (the D5000's
    // rewritten file has one only in the thumbnail's directory, which is
    // not the picture's).
    uint16_t orientation;
    uint32_t thumbnailBytes;  // the second directory's JPEG; 0: the file has none
};

inline constexpr CameraFile kCameraFiles[] = {
    {"D70", "Nikon-D70.jpg", "NIKON CORPORATION", "NIKON D70", "2004:11:21 21:29:12", "11/21/2004 9:29:12 PM",
     "1/60s f4.5 ISO 400", "70mm", "Flash", 400, "0.01666666667", "4.5", "70", 95, 1, 8741},
    {"D90", "Nikon-D90.jpg", "NIKON CORPORATION", "NIKON D90", "2011:04:25 01:55:30", "4/25/2011 1:55:30 AM",
     "0.1s f3.2 ISO 250", "24mm", "No Flash", 250, "0.1", "3.2", "24", 0, 1, 9056},
    {"D5000", "Nikon-D5000.jpg", "NIKON CORPORATION", "NIKON D5000", "2011:03:12 15:36:11", "3/12/2011 3:36:11 PM",
     "1/200s f7.1", "18mm", "No Flash", 200, "0.005", "7.1", "18", 0, 0, 6035},
    {"D1X", "Nikon-D1X.jpg", "NIKON CORPORATION", "NIKON D1X", "2003:08:06 18:04:34", "8/6/2003 6:04:34 PM",
     "1/80s f4.8 ISO 200", "17mm", "Flash", 200, "0.0125", "4.8", "17", 7, 0, 0},
    {"E950", "Nikon-E950.jpg", "NIKON", "E950", "2001:04:06 11:51:40", "4/6/2001 11:51:40 AM", "1/77s f5.5", "12.8mm",
     "No Flash", 80, "0.01298701299", "5.5", "12.8", 0, 1, 4662},
};

// The corpus's folder of camera files (the suite's PIXMOOR_CORPUS_DIR).
inline std::filesystem::path CameraFolder() { return std::filesystem::path(PIXMOOR_CORPUS_DIR) / "camera-jpeg"; }

// The camera-written TIFF of a file: what its Exif segment holds.
inline fixtures::Bytes CameraTiff(const CameraFile& c) {
    return fixtures::ExifTiff(fixtures::ReadFile((CameraFolder() / c.file).string()));
}

}  // namespace testsupport

// Skips the test, with a message, when the corpus is absent.
#define PM_SKIP_WITHOUT_CAMERA_FILES()                                    \
    if (!std::filesystem::is_directory(testsupport::CameraFolder()))      \
    GTEST_SKIP() << "no corpus at " << testsupport::CameraFolder().string()
