// Text crosses COM and the wide-character APIs as UTF-16; inside, it is
// 8-bit in the calling thread's ANSI code page.
#pragma once
#include <string>

namespace win32 {

// Empty for a text that cannot be converted.
std::wstring AnsiToWide(const std::string& text);

}  // namespace win32
