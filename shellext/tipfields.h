// The info tip's texts: the EXIF facts of a NEF (read by nef/exifvalues.h)
// formatted as the short texts a tip shows.
#pragma once
#include <string>

#include "nef/exifvalues.h"
#include "nef/stream.h"
#include "nef/tiff.h"

namespace shellext {

// The extension's classes name the values the reader gives under its own
// namespace too.
using nef::ExifValues;
using nef::PictureSize;
using nef::ReadExifValues;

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

// Reads the file's values and formats them. True when the file opened and
// starts with a valid TIFF header or is a JPEG file; the fields then hold
// whatever the file supplied. False leaves the fields as they were (empty,
// for a fresh TipFields). Allocation failure leaves by exception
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
