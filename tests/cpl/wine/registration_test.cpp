// The registration exports' HRESULTs and the module path behind them.
#include <gtest/gtest.h>

#include <string>

#include "applet_support.h"

namespace cpltest {
namespace {

// Calls the applet's registration exports and checks their HRESULTs against what is then found
// under the machine-wide Cpls key. The fixture deletes that key before each test, and MakeCplsKey
// puts it back with a foreign value where a test needs one. The path expected in the registry is
// the one Windows reports for the loaded module, so it follows the build tree. The last test loads
// a second copy of the applet from a very deep folder, to see a path refused.
std::string ModuleName(HMODULE module) {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    return std::string(path, length);
}

// Returns false for a missing key, a missing value and data over 1024 bytes alike, and then leaves
// out untouched. CplsKeyExists tells a missing key from a missing value.
bool ReadCplsValue(const char* name, Value* out) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCplsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    uint8_t data[1024];
    DWORD type = 0, size = sizeof data;
    const bool ok = RegQueryValueExA(key, name, nullptr, &type, data, &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (ok) *out = {type, std::vector<uint8_t>(data, data + size)};
    return ok;
}

bool CplsKeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCplsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

class Registration : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, TheApplet().registerServer);
        // RegDeleteKeyA refuses a key that has subkeys, so the tree is cleared first. The results
        // are ignored because the key may not exist.
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kCplsKey);
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, kCplsKey);
    }
    void TearDown() override { RegDeleteKeyA(HKEY_LOCAL_MACHINE, kCplsKey); }

    void MakeCplsKey() {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kCplsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                                 &key, nullptr));
        // Plays another applet's entry, to show that registering and unregistering touch only the
        // Pixmoor value.
        const Value other = Text("C:\\Windows\\other.cpl");
        RegSetValueExA(key, "Other", 0, other.type, other.bytes.data(), DWORD(other.bytes.size()));
        RegCloseKey(key);
    }
};

// Error 2 becomes 0x80070002, which is negative as an HRESULT and so counts as a failure.
const HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

TEST_F(Registration, WritesThePathKeepsOtherValuesAndRemovesItAgain) {
    MakeCplsKey();
    EXPECT_EQ(S_OK, TheApplet().registerServer());
    Value value;
    ASSERT_TRUE(ReadCplsValue("Pixmoor", &value));
    EXPECT_EQ(Text(ModuleName(TheApplet().module)), value) << Describe(value);
    ASSERT_TRUE(ReadCplsValue("Other", &value));
    EXPECT_EQ(Text("C:\\Windows\\other.cpl"), value);

    EXPECT_EQ(S_OK, TheApplet().unregisterServer());
    EXPECT_FALSE(ReadCplsValue("Pixmoor", &value));
    EXPECT_TRUE(ReadCplsValue("Other", &value));
    // Not there any more: the not-found HRESULT, not a bare 2 that reads as success.
    EXPECT_EQ(kNotFound, TheApplet().unregisterServer());
}

// A fresh system has no Cpls key until the first applet registers.
TEST_F(Registration, WithoutTheCplsKeyItIsCreated) {
    EXPECT_EQ(S_OK, TheApplet().registerServer());
    ASSERT_TRUE(CplsKeyExists());
    Value value;
    ASSERT_TRUE(ReadCplsValue("Pixmoor", &value));
    EXPECT_EQ(Text(ModuleName(TheApplet().module)), value) << Describe(value);
    EXPECT_EQ(S_OK, TheApplet().unregisterServer());
    EXPECT_FALSE(ReadCplsValue("Pixmoor", &value));
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kCplsKey);
    // Here the whole key is missing, not just the value; the answer must be the same, and asking
    // must not create the key.
    EXPECT_EQ(kNotFound, TheApplet().unregisterServer());
    EXPECT_FALSE(CplsKeyExists());
}

// A copy of the applet deep enough that its path does not fit 260
// characters: registering it would store a cut path, so it fails instead.
TEST_F(Registration, APathTooLongIsNotRegistered) {
    MakeCplsKey();
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + "pixmoor-long-path";
    CreateDirectoryA(folder.c_str(), nullptr);
    while (folder.size() < 280) {
        folder += "\\abcdefghijklmnopqrstuvwxyz0123456789";
        CreateDirectoryW((L"\\\\?\\" + std::wstring(folder.begin(), folder.end())).c_str(), nullptr);
    }
    const std::string copy = folder + "\\pixmoorc.cpl";
    const std::wstring wideCopy = L"\\\\?\\" + std::wstring(copy.begin(), copy.end());
    const std::string source = ModuleName(TheApplet().module);
    if (!CopyFileW(std::wstring(source.begin(), source.end()).c_str(), wideCopy.c_str(), FALSE))
        GTEST_SKIP() << "cannot make a file under a path of " << copy.size() << " characters here";
    // The different path makes this a second module with its own long file name, separate from the
    // one in TheApplet.
    HMODULE deep = LoadLibraryW(wideCopy.c_str());
    if (!deep) {
        DeleteFileW(wideCopy.c_str());
        GTEST_SKIP() << "cannot load a library from a path of " << copy.size() << " characters here";
    }
    auto registerDeep = Export<HRESULT(WINAPI*)()>(deep, "DllRegisterServer");
    ASSERT_NE(nullptr, registerDeep);
    // Removes the key made at the start, so that the last check can show that a refused
    // registration creates nothing.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kCplsKey);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER), registerDeep());
    Value value;
    EXPECT_FALSE(ReadCplsValue("Pixmoor", &value)) << Describe(value);
    EXPECT_FALSE(CplsKeyExists());  // nothing created for a path that is refused
    // Windows does not delete the file of a loaded module, so the copy is unloaded first.
    FreeLibrary(deep);
    DeleteFileW(wideCopy.c_str());
}

}  // namespace
}  // namespace cpltest
