// The Win32 helpers every deliverable shares.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "win32/dib.h"
#include "win32/filesource.h"
#include "win32/modulepath.h"
#include "registry/changes.h"
#include "win32/registry.h"
#include "win32/registryroot.h"
#include "win32/systemmessage.h"
#include "win32/widetext.h"
#include "win32/windowsversion.h"

namespace {

// Learns the exact capacity from a name fetched directly from the system, then asks ModulePath for
// it with that capacity and with smaller ones. Path is std::string or std::wstring, so one body
// covers both character types.
template <class Path>
void ExpectNameRefusedWhenItDoesNotFit(const Path& name, const Path& leftOver, const Path& empty) {
    ASSERT_FALSE(name.empty());
    // The terminator needs a place too: a name of 30 characters fits in 31 and is refused at 30.
    const DWORD fits = DWORD(name.size() + 1);
    Path path = leftOver;
    EXPECT_EQ(S_OK, win32::ModulePath(nullptr, fits, path));
    EXPECT_EQ(name, path);
    const HRESULT tooSmall = HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    for (DWORD capacity : {fits - 1, DWORD(4), DWORD(1), DWORD(0)}) {
        // Refilled on each pass, so the check for an empty path proves that this very call cleared
        // it.
        path = leftOver;
        EXPECT_EQ(tooSmall, win32::ModulePath(nullptr, capacity, path)) << capacity;
        EXPECT_EQ(empty, path) << capacity;
    }
}

TEST(ModulePath, RefusesANameThatDoesNotFit) {
    char narrow[MAX_PATH] = {};
    // A null module means the running executable. The call returns the length without the
    // terminator, which becomes the string's length.
    ExpectNameRefusedWhenItDoesNotFit(std::string(narrow, GetModuleFileNameA(nullptr, narrow, MAX_PATH)),
                                      std::string("left over"), std::string());
    wchar_t wide[MAX_PATH] = {};
    ExpectNameRefusedWhenItDoesNotFit(std::wstring(wide, GetModuleFileNameW(nullptr, wide, MAX_PATH)),
                                      std::wstring(L"left over"), std::wstring());
}

TEST(ModulePath, AModuleThatIsNotLoadedIsAnError) {
    std::string path = "left over";
    // Windows maps no module at so low an address, so the handle can't match a loaded one.
    EXPECT_TRUE(FAILED(win32::ModulePath(reinterpret_cast<HMODULE>(0x10), MAX_PATH, path)));
    EXPECT_EQ("", path);
}

TEST(SystemMessage, TheSystemsTextWithoutItsLineBreak) {
    const std::wstring text = win32::SystemMessage(ERROR_ACCESS_DENIED);
    // Stops the test here on empty text, because back() on an empty string is undefined.
    ASSERT_FALSE(text.empty());
    EXPECT_NE(L'\n', text.back());
    EXPECT_NE(L'\r', text.back());
    EXPECT_NE(L' ', text.back());
    EXPECT_EQ(L"", win32::SystemMessage(0xFFFFFFFFu)) << "a code the system has no text for";
}

// Reads in any order each get the bytes at their own offset, and the end
// gives a short count, then none.
TEST(FileSource, EachReadAtItsOwnOffset) {
    wchar_t folder[MAX_PATH], name[MAX_PATH];
    ASSERT_TRUE(GetTempPathW(MAX_PATH, folder));
    // Passing 0 makes the system pick an unused name and create the file, so the open below must
    // accept a file that already exists.
    ASSERT_TRUE(GetTempFileNameW(folder, L"pfs", 0, name));
    std::vector<uint8_t> bytes(70000);
    // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, while byte
    // 256 is 1792 + 1, which is 1 after the cast. A read from the wrong offset therefore shows.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + i / 251);
    {
        // Share mode 0 keeps others from opening the file while this handle is open, so the writer
        // has a block of its own that ends before the reader starts.
        win32::FileHandle out(CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(out);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(out.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr));
    }
    {
        win32::FileSource file(name);
        ASSERT_TRUE(file.valid()) << file.error();
        EXPECT_EQ(bytes.size(), file.size());
        // The offsets jump back and forth, so a reader leaning on the previous position would
        // fail. At 69990 only 10 of the 64 bytes asked for are left; 70000 is the end itself, and
        // 1 << 20 lies far past it.
        const struct {
            uint64_t offset;
            size_t asked, got;
        } reads[] = {{65536, 16, 16}, {3, 5, 5}, {69990, 64, 10}, {0, 4096, 4096}, {70000, 1, 0}, {1u << 20, 8, 0}, {12345, 40000, 40000}};
        for (const auto& r : reads) {
            std::vector<uint8_t> got(r.asked, 0xEE);
            EXPECT_EQ(r.got, file.readAt(r.offset, got.data(), r.asked)) << r.offset;
            got.resize(r.got);
            // Only the bytes counted as read are compared. The offset is capped at the size
            // because an iterator past end() is undefined, even when there is nothing to compare.
            EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + std::ptrdiff_t(std::min<uint64_t>(r.offset, bytes.size()))))
                << r.offset;
        }
    }
    // Comes after the block, so the FileSource is already destroyed when the file is deleted.
    DeleteFileW(name);
}

TEST(AnsiToWide, AsciiAndEmpty) {
    EXPECT_EQ(L"D70 f/2.8", win32::AnsiToWide("D70 f/2.8"));
    EXPECT_EQ(L"", win32::AnsiToWide(""));
    // The explicit 3 matters: built from the bare literal, the string would end at the null.
    EXPECT_EQ(std::wstring(L"a\0b", 3), win32::AnsiToWide(std::string("a\0b", 3))) << "the text's length counts";
}

TEST(WideToAnsi, AsciiEmptyAndNull) {
    EXPECT_EQ("D70 f/2.8", win32::WideToAnsi(L"D70 f/2.8"));
    EXPECT_EQ("", win32::WideToAnsi(std::wstring()));
    EXPECT_EQ("", win32::WideToAnsi(static_cast<const wchar_t*>(nullptr)));
    EXPECT_EQ(std::string("a\0b", 3), win32::WideToAnsi(std::wstring(L"a\0b", 3))) << "the text's length counts";
}

// Three pixels a row leave three bytes of padding; every byte differs, so a
// flipped or shifted row shows.
TEST(Dib, PixelsComeBackAsTheyWentIn) {
    // Three pixels of 3 bytes make 9, rounded up to a multiple of four: 12.
    constexpr int32_t kWidth = 3, kHeight = 2, kStride = 12;
    std::vector<uint8_t> in(kStride * kHeight, 0);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth * 3; ++x) in[size_t(y * kStride + x)] = uint8_t(1 + y * 40 + x);
    win32::Bitmap bitmap(win32::DibFromPixels(in.data(), kWidth, kHeight));
    ASSERT_TRUE(bitmap);
    win32::MemoryDc dc;
    // Filled with 0xEE, a value no input byte has (the highest is 49), so a pixel byte left
    // unwritten fails the comparison. Padding is not compared.
    std::vector<uint8_t> out(in.size(), 0xEE);
    ASSERT_TRUE(win32::PixelsFromDib(dc.get(), bitmap.get(), kWidth, kHeight, out.data()));
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth * 3; ++x)
            EXPECT_EQ(in[size_t(y * kStride + x)], out[size_t(y * kStride + x)]) << "row " << y << " byte " << x;

    EXPECT_FALSE(win32::PixelsFromDib(dc.get(), nullptr, kWidth, kHeight, out.data())) << "no bitmap";
}

TEST(RegistryRoot, EachRootItsKey) {
    EXPECT_EQ(HKEY_CLASSES_ROOT, win32::RootKey(win32::RegistryRoot::ClassesRoot));
    EXPECT_EQ(HKEY_CURRENT_USER, win32::RootKey(win32::RegistryRoot::CurrentUser));
    EXPECT_EQ(HKEY_LOCAL_MACHINE, win32::RootKey(win32::RegistryRoot::LocalMachine));
    EXPECT_EQ(HKEY_USERS, win32::RootKey(win32::RegistryRoot::Users));
}

TEST(WindowsVersion, AnNtVersion) {
    const OSVERSIONINFOA v = win32::WindowsVersion();
    EXPECT_EQ(DWORD(VER_PLATFORM_WIN32_NT), v.dwPlatformId);
    EXPECT_GE(v.dwMajorVersion, 5u);
}

// The system's registry keeps bytes as they were given, and names outside
// any code page come through whole.
TEST(SystemRegistry, NamesAndValuesRoundTrip) {
    win32::SystemRegistry registry;
    const reg::Root root = reg::Root::CurrentUser;
    // The process id keeps test runs going on at the same time out of each other's keys.
    const std::string top = "Software\\Pixmoor helpers test " + std::to_string(GetCurrentProcessId());
    const std::string key = top + "\\\xE2\x80\x9Cquoted\xE2\x80\x9D \xF0\x9F\x93\xB7";
    // One call has to make both levels, as top is never created by itself.
    ASSERT_EQ(reg::kOk, registry.createKey(root, key));
    const std::string name = "caf\xC3\xA9 \xE6\x97\xA5";
    // All four go under the same name, so each write must replace the type as well as the data of
    // the one before. The cases include an odd byte count, no bytes at all and a number with its
    // top bit set.
    const reg::Value values[] = {
        reg::StringValue("\xC3\xA9t\xC3\xA9 \xF0\x9F\x93\xB7"),
        reg::Value{reg::kSz, {'o', 'd', 'd'}},  // not even UTF-16
        reg::Value{reg::kBinary, {}},
        reg::DwordValue(0x80000001u),
    };
    for (const reg::Value& value : values) {
        ASSERT_EQ(reg::kOk, registry.setValue(root, key, name, value));
        EXPECT_EQ(value, registry.queryValue(root, key, name));
    }
    EXPECT_EQ(std::vector<std::string>{name}, registry.valueNames(root, key));
    // The + 1 skips the backslash between top and the subkey's name.
    EXPECT_EQ(std::vector<std::string>{key.substr(top.size() + 1)}, registry.subkeys(root, top));
    EXPECT_EQ(reg::kOk, registry.openKey(root, key, reg::Access::All));

    EXPECT_EQ(reg::kOk, reg::DeleteTree(registry, root, top));
    EXPECT_EQ(reg::kFileNotFound, registry.openKey(root, top, reg::Access::Read));
    EXPECT_EQ(std::nullopt, registry.queryValue(root, key, name));
    // Writing a value must not bring the deleted key back.
    EXPECT_NE(reg::kOk, registry.setValue(root, key, name, reg::DwordValue(1)));
}

// The registry's own conversion of stored strings agrees with the system's.
TEST(SystemRegistry, StoredTextAsTheSystemConvertsIt) {
    // Covers empty text, nulls inside and at the end, and characters of two, three and four UTF-8
    // bytes, the last needing a surrogate pair.
    for (const std::string& text : {std::string(""), std::string("plain"), std::string("a\0b\0\0", 5),
                                   std::string("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\xB7")}) {
        const std::wstring wide = win32::Utf8ToWide(text);
        // Views the wide text as raw memory, two bytes a character on Windows: "plain" gives 10
        // bytes.
        const std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(wide.data()),
                                         reinterpret_cast<const uint8_t*>(wide.data() + wide.size()));
        EXPECT_EQ(bytes, reg::Utf16Bytes(text)) << text;
        EXPECT_EQ(win32::WideToUtf8(wide), reg::Utf8Text(bytes)) << text;
    }
}

}  // namespace
