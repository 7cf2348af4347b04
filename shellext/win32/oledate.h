// The info tip's date in the user's own format, through OLE Automation.
#pragma once
#include <string>

namespace pixmoor {

// A shellext::DateFormatter: parses "2005/06/15 14:03:27" in year-month-day
// order and formats it as the user's short date and time
// ("6/15/2005 2:03:27 PM" in an English (United States) locale). False when
// the text does not parse, or its formatted form does not fit 63 bytes.
bool OleFormatDate(const std::string& slashed, std::string& formatted);

}  // namespace pixmoor
