// When a file name takes the "\\?\" form, and when it stays as given.
#include <gtest/gtest.h>

#include <string>

#include "win32/longname.h"

namespace {

using win32::LongNameForm;

// A full name of exactly length characters below root.
std::wstring NameOfLength(const std::wstring& root, size_t length) {
    // Root must be shorter than length. A backslash at every index that leaves 39 modulo 40 keeps
    // each added level under 40 characters.
    std::wstring name = root;
    while (name.size() < length) name += name.size() % 40 == 39 ? L'\\' : L'\x5199';  // 写
    // A length of 400 ends on index 399, which would be a backslash; the swap keeps the length and
    // ends in a file name.
    if (name.back() == L'\\') name.back() = L'x';
    return name;
}

TEST(LongName, OnlyFullNamesPastTheLimitTakeTheLongForm) {
    const std::wstring fits = NameOfLength(L"C:\\check\\", win32::kMaxPathChars - 1);
    EXPECT_EQ(LongNameForm(fits), fits) << "259 characters still open as they are";

    const std::wstring drive = NameOfLength(L"C:\\check\\", win32::kMaxPathChars);
    EXPECT_EQ(LongNameForm(drive), L"\\\\?\\" + drive);

    const std::wstring share = NameOfLength(L"\\\\server\\photos\\", 400);
    // The share's root is 16 characters long, and its two leading backslashes give way to the UNC
    // prefix.
    EXPECT_EQ(LongNameForm(share), L"\\\\?\\UNC\\server\\photos\\" + share.substr(16));
}

// Windows takes what follows the long prefix literally, without resolving dots, forward slashes or
// relative names.
TEST(LongName, NamesTheLongFormWouldMisreadStayAsTheyAre) {
    const struct {
        const wchar_t* root;
        const char* why;
    } cases[] = {
        {L"\\\\?\\C:\\check\\", "already long"},
        {L"\\\\.\\C:\\check\\", "a device name"},
        {L"\\??\\C:\\check\\", "the system's own form"},
        {L"check\\", "relative"},
        {L"C:check\\", "relative to the drive's folder"},
        {L"C:\\check\\..\\", "a .. level"},
        {L"C:\\check\\.\\", "a . level"},
        {L"C:/check/", "forward slashes"},
        {L"\\\\\\server\\", "three backslashes"},
    };
    for (const auto& c : cases) {
        // At 300 characters each name is past the limit, so only its form can be why it stays
        // unchanged.
        const std::wstring name = NameOfLength(c.root, 300);
        EXPECT_EQ(LongNameForm(name), name) << c.why;
    }
}

}  // namespace
