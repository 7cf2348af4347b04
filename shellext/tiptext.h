// Composing the info tip from the extracted fields and the user's settings.
#pragma once
#include <functional>
#include <string>

#include "shellext/settings.h"
#include "shellext/tipfields.h"

namespace shellext {

// The tip's lines in their fixed order, joined by single line feeds. The
// focal length is appended to whatever line precedes it (exposure, or flash
// when flash is shown), with a space and whether or not the file has one.
// fields.dateTime is taken as it is: format it first.
std::string BuildTipText(const TipFields& fields, const ExtensionSettings& settings);

// An EXIF date with its first two colons (the date's) turned into slashes:
// 2005:06:15 14:03:27 becomes 2005/06/15 14:03:27.
std::string DateWithSlashes(const std::string& text);

// Turns the slashed date into the user's own date and time format; returns
// false when it cannot parse it. The Win32 side supplies one over OLE
// Automation.
using DateFormatter = std::function<bool(const std::string& slashed, std::string& formatted)>;

// The date line of the tip: the formatter's text, or the slashed date when
// there is no formatter or it cannot parse the date.
std::string FormatTipDate(const std::string& text, const DateFormatter& formatter = DateFormatter());

}  // namespace shellext
