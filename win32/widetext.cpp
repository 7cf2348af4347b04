#include "win32/widetext.h"

#include <windows.h>

namespace win32 {

std::wstring AnsiToWide(const std::string& text) {
    if (text.empty()) return std::wstring();
    int length = MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), int(text.size()), &wide[0], length);
    return wide;
}

}  // namespace win32
