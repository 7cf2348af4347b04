// The photo properties of a NEF as the shell's property system wants them:
// typed values, taken from the raw values of one reading of the file
// (nef/exifvalues.h). Which properties exist and how each is derived lives here;
// the Win32 edge only maps them to property keys and PROPVARIANTs.
#pragma once
#include <cstdint>
#include <functional>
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
// time; whether it is UTC or a wall-clock time says where it comes from.
struct FileTime {
    uint64_t ticks = 0;
    bool operator==(const FileTime& other) const { return ticks == other.ticks; }
};

using PropertyValue = std::variant<std::string, uint8_t, uint16_t, uint32_t, double, FileTime>;

struct PhotoValue {
    PhotoProperty property;
    PropertyValue value;
};

// The system's time zone rules: the UTC file time of a wall-clock time of
// the machine's zone on that date (summer and winter dates each with their
// own offset), or nothing when the rules give none.
using LocalToUtc = std::function<std::optional<FileTime>(FileTime local)>;

// For readers that hand the file's wall-clock time on as it is (the imaging
// component's metadata, the tip): no zone applied.
std::optional<FileTime> KeepWallClock(FileTime local);

// The properties the file supplies, each once, in enumeration order.
// DateTaken is the camera's local time taken through toUtc: file times the
// property system hands out are UTC. A date toUtc cannot convert is absent,
// as an invalid one is.
std::vector<PhotoValue> PhotoProperties(const ExifValues& values, const LocalToUtc& toUtc);

// An EXIF date and time ("2005:06:15 14:03:27") as a file time of the same
// wall-clock time; nothing for a text that is not a valid date of the years
// 1601 to 9999 (cameras write "0000:00:00 00:00:00" when the clock is unset).
std::optional<FileTime> ExifDateToFileTime(const std::string& text);

}  // namespace shellext
