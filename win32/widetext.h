// Text crosses COM and the wide-character APIs as UTF-16; inside, it is
// 8-bit: in the calling thread's ANSI code page where the "A" functions and
// their callers meet, in UTF-8 where every character must come through (the
// installer). The forms that take a std::string or std::wstring keep
// embedded zeros.
#pragma once
#include <string>

namespace win32 {

// Empty for a text that cannot be converted.
std::wstring AnsiToWide(const std::string& text);
// Characters the code page lacks become its default character; a null text
// gives "".
std::string WideToAnsi(const std::wstring& wide);
std::string WideToAnsi(const wchar_t* wide);

// Invalid UTF-8 bytes become U+FFFD.
std::wstring Utf8ToWide(const std::string& text);
// Unpaired surrogates become U+FFFD; a null text gives "".
std::string WideToUtf8(const std::wstring& wide);
std::string WideToUtf8(const wchar_t* wide);

}  // namespace win32
