#include "win32/longname.h"

namespace win32 {

namespace {

bool Separator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool DriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// "\\?\", "\\.\" and the NT form "\??\" already say how the name is read.
bool DeviceForm(const std::wstring& name) {
    return name.size() >= 4 && Separator(name[0]) && (Separator(name[1]) || name[1] == L'?') &&
           (name[2] == L'?' || name[2] == L'.') && Separator(name[3]);
}

// The prefix takes every character literally: a "." or ".." level would
// name a file of that name, and a forward slash would be part of one.
bool Plain(const std::wstring& name, size_t from) {
    size_t start = from;
    for (size_t i = from; i <= name.size(); ++i) {
        if (i < name.size() && name[i] == L'/') return false;
        if (i == name.size() || name[i] == L'\\') {
            const std::wstring level = name.substr(start, i - start);
            if (level == L"." || level == L"..") return false;
            start = i + 1;
        }
    }
    return true;
}

}  // namespace

std::wstring LongNameForm(const std::wstring& fullName) {
    if (fullName.size() < kMaxPathChars || DeviceForm(fullName)) return fullName;
    if (fullName.size() >= 3 && DriveLetter(fullName[0]) && fullName[1] == L':' && fullName[2] == L'\\' &&
        Plain(fullName, 3))
        return L"\\\\?\\" + fullName;
    if (fullName.size() >= 3 && fullName[0] == L'\\' && fullName[1] == L'\\' && !Separator(fullName[2]) &&
        Plain(fullName, 2))
        return L"\\\\?\\UNC\\" + fullName.substr(2);
    return fullName;
}

}  // namespace win32
