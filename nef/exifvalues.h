// The EXIF facts of a NEF (or of a JPEG file's EXIF segment), read in one
// walk of its directories: the main chain, the first directory's
// sub-images, the EXIF directory and Nikon's maker note. Pixel data is never
// read. The info tip formats these values, the property store and the
// imaging component's metadata hand them on.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "nef/stream.h"
#include "nef/tiff.h"

namespace nef {

// The size of the largest image, when both sides are at most 65535.
struct PictureSize {
    uint32_t width = 0;
    uint32_t height = 0;
    std::optional<uint16_t> bitsPerSample;  // the first element, when stored
};

// What the file stores, unformatted; an absent fact is empty or unset.
struct ExifValues {
    // The first directory.
    std::string make;
    std::string model;
    std::string copyright;  // trailing spaces removed
    std::optional<uint16_t> orientation;
    std::optional<PictureSize> size;
    // DateTimeOriginal of the EXIF directory, else DateTime of the first
    // directory, as stored (2005:06:15 14:03:27).
    std::string dateTime;
    // XResolution and YResolution as stored, when present; ResolutionUnit
    // (2 inch, 3 centimetre), TIFF's 2 when absent.
    std::optional<Rational> xResolution;
    std::optional<Rational> yResolution;
    uint16_t resolutionUnit = 2;

    // The EXIF directory. The rationals are set when their numerator is not
    // 0 (a denominator of 0 is kept as stored).
    bool hasExif = false;
    std::optional<Rational> exposureTime;
    std::optional<Rational> fNumber;
    std::optional<Rational> focalLength;
    std::optional<uint16_t> flash;  // the EXIF value; bit 0: the flash fired
    uint16_t exifIso = 0;           // ISOSpeedRatings (34855), 0 when absent
    std::string comment;            // UserComment after its character code

    // Nikon's maker note: the ISO setting, 0 when absent; whether the note
    // starts with the maker's name, as Nikon's newer notes do.
    uint16_t makerNoteIso = 0;
    bool nikonMakerNote = false;

    // The maker note's ISO first, then the EXIF directory's; 0 for none.
    uint16_t Iso() const { return makerNoteIso != 0 ? makerNoteIso : exifIso; }
};

// True when the stream starts with a valid TIFF header, or is a JPEG file
// (nef/jpegfile.h: its EXIF segment read the same way, its size from the
// JPEG); the values then hold whatever the file supplied. False leaves
// values as they were. Allocation
// failure leaves by exception after everything read has been released.
bool ReadExifValues(pmstd::istream& in, ExifValues& values);

}  // namespace nef
