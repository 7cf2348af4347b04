/*
 * Converts between 8-bit text and UTF-16, in the thread's ANSI code page or in UTF-8. The public
 * functions pick the code page, and ToWide and FromWide do the work in two calls: the first
 * measures, the second fills a string of that size. Empty input or a failed measurement gives an
 * empty string.
 */
#include "win32/widetext.h"

#include <windows.h>

namespace win32 {

namespace {

std::wstring ToWide(UINT codePage, const std::string& text) {
    // The conversion call treats a length of zero as an error, so empty text returns early.
    if (text.empty()) return std::wstring();
    // Passing the length explicitly carries embedded zeros through and leaves no terminator in the
    // count.
    int length = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), &wide[0], length);
    return wide;
}

std::string FromWide(UINT codePage, const std::wstring& wide) {
    if (wide.empty()) return std::string();
    int length = WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::string();
    std::string text(size_t(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), &text[0], length, nullptr, nullptr);
    return text;
}

}  // namespace

std::wstring AnsiToWide(const std::string& text) { return ToWide(CP_THREAD_ACP, text); }

std::string WideToAnsi(const std::wstring& wide) { return FromWide(CP_THREAD_ACP, wide); }

std::string WideToAnsi(const wchar_t* wide) { return wide ? WideToAnsi(std::wstring(wide)) : std::string(); }

std::wstring Utf8ToWide(const std::string& text) { return ToWide(CP_UTF8, text); }

std::string WideToUtf8(const std::wstring& wide) { return FromWide(CP_UTF8, wide); }

std::string WideToUtf8(const wchar_t* wide) { return wide ? WideToUtf8(std::wstring(wide)) : std::string(); }

}  // namespace win32
