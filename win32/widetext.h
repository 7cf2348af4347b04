// Text inside is UTF-8; the wide ("W") functions at the edge take UTF-16.
// These two turn one into the other, embedded zeros included.
#pragma once
#include <string>

namespace win32 {

// Invalid UTF-8 bytes become U+FFFD.
std::wstring Widen(const std::string& utf8);
// Unpaired surrogates become U+FFFD.
std::string Narrow(const std::wstring& wide);
std::string Narrow(const wchar_t* wide);  // null gives ""

}  // namespace win32
