// The photo properties of a NEF as the shell's property system wants them:
// typed values, taken from the raw values of one reading of the file
// (nef/exifvalues.h). Which properties exist and how each is derived lives here;
// the Win32 edge only maps them to property keys and PROPVARIANTs.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shellext/tipfields.h"

namespace shellext {

// In the order the store enumerates them.
enum class PhotoProperty {
    CameraManufacturer,
    CameraModel,
    DateTaken,
    ExposureTime,
    ExposureTimeNumerator,
    ExposureTimeDenominator,
    FNumber,
    FNumberNumerator,
    FNumberDenominator,
    ISOSpeed,
    FocalLength,
    Flash,
    Orientation,
    HorizontalSize,
    VerticalSize,
    Dimensions,
    Copyright,
    Comment,
};
constexpr size_t kPhotoPropertyCount = size_t(PhotoProperty::Comment) + 1;

// 100-nanosecond intervals since 1601-01-01 00:00:00, the platform's file
// time, with no time zone applied.
struct FileTime {
    uint64_t ticks = 0;
    bool operator==(const FileTime& other) const { return ticks == other.ticks; }
};

using PropertyValue = std::variant<std::string, uint8_t, uint16_t, uint32_t, double, FileTime>;

struct PhotoValue {
    PhotoProperty property;
    PropertyValue value;
};

// The properties the file supplies, each once, in enumeration order.
std::vector<PhotoValue> PhotoProperties(const ExifValues& values);

// An EXIF date and time ("2005:06:15 14:03:27") as a file time of the same
// wall-clock time; nothing for a text that is not a valid date of the years
// 1601 to 9999 (cameras write "0000:00:00 00:00:00" when the clock is unset).
std::optional<FileTime> ExifDateToFileTime(const std::string& text);

}  // namespace shellext
