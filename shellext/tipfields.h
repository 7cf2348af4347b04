// The EXIF facts of a NEF, read in one walk of its directories (the main
// chain, the first directory's sub-images, the EXIF directory and Nikon's
// maker note): as raw values for the property store, and formatted as the
// short texts an info tip shows. Pixel data is never read.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "nef/stream.h"
#include "nef/tiff.h"

namespace shellext {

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
    std::optional<nef::Rational> xResolution;
    std::optional<nef::Rational> yResolution;
    uint16_t resolutionUnit = 2;

    // The EXIF directory. The rationals are set when their numerator is not
    // 0 (a denominator of 0 is kept as stored).
    bool hasExif = false;
    std::optional<nef::Rational> exposureTime;
    std::optional<nef::Rational> fNumber;
    std::optional<nef::Rational> focalLength;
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

// Each text is empty when the file does not supply the fact.
struct TipFields {
    std::string model;        // NIKON D70
    std::string dateTime;     // 2005:06:15 14:03:27, as stored
    std::string exposure;     // 1/250s f5.6 ISO 200
    std::string size;         // 3008 X 2000 12 bps
    std::string flash;        // Flash / No Flash
    std::string focalLength;  // 50mm
    std::string comment;
    std::string copyright;
};

// True when the file opened and starts with a valid TIFF header or is a JPEG
// file; the fields
// then hold whatever the file supplied. False leaves the fields as they were
// (empty, for a fresh TipFields). Allocation failure leaves by exception
// after everything read has been released.
bool ExtractTipFields(const char* path, TipFields& fields);
// The same over an open stream positioned at the start of the file.
bool ExtractTipFields(pmstd::istream& in, TipFields& fields);

// The tip's texts of values.
TipFields FormatTipFields(const ExifValues& values);

// An exposure time as a fraction or a short decimal: 1/250, 0.4, 2/3, 30,
// 2.5, 13/5. Both halves are taken as signed 32-bit numbers; any pair of
// inputs gives a text.
std::string FormatExposure(nef::Rational value);

// The quotient of the halves (signed 32-bit) as printf's %g prints it:
// 56/10 gives 5.6, 500/10 gives 50.
std::string FormatDecimal(nef::Rational value);

}  // namespace shellext
