// Text crosses the COM boundary as UTF-16; inside, it is 8-bit in the
// calling thread's ANSI code page.
#pragma once
#include <string>

namespace pixmoor {

// Empty for a text that cannot be converted.
std::wstring AnsiToWide(const std::string& text);

}  // namespace pixmoor
