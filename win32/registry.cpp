#include "win32/registry.h"

#include <windows.h>

#include "win32/handles.h"
#include "win32/registryroot.h"
#include "win32/widetext.h"

namespace win32 {

namespace {

using reg::Root;

// Names longest the registry allows: keys 255 characters, values 16383.
constexpr DWORD kNameRoom = 16384;

LONG Open(Root root, const std::string& path, REGSAM access, RegKey& key) {
    return RegOpenKeyExW(RootKey(root), Utf8ToWide(path).c_str(), 0, access, key.put());
}

// The names that enumerate gives for index 0, 1, ... until it fails.
template <class Enumerate>
std::vector<std::string> Names(Root root, const std::string& path, Enumerate enumerate) {
    std::vector<std::string> names;
    RegKey key;
    if (Open(root, path, KEY_READ, key) != ERROR_SUCCESS) return names;
    std::vector<wchar_t> name(kNameRoom);
    for (DWORD i = 0;; ++i) {
        DWORD length = kNameRoom;
        if (enumerate(key.get(), i, name.data(), &length) != ERROR_SUCCESS) break;
        names.push_back(WideToUtf8(std::wstring(name.data(), length)));
    }
    return names;
}

}  // namespace

long SystemRegistry::openKey(Root root, const std::string& path, reg::Access access) {
    RegKey key;
    return Open(root, path, access == reg::Access::All ? KEY_ALL_ACCESS : KEY_READ, key);
}

long SystemRegistry::createKey(Root root, const std::string& path) {
    RegKey key;
    return RegCreateKeyExW(RootKey(root), Utf8ToWide(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, key.put(), nullptr);
}

long SystemRegistry::deleteKey(Root root, const std::string& path) {
    return RegDeleteKeyW(RootKey(root), Utf8ToWide(path).c_str());
}

std::optional<reg::Value> SystemRegistry::queryValue(Root root, const std::string& path, const std::string& name) {
    RegKey key;
    if (Open(root, path, KEY_READ, key) != ERROR_SUCCESS) return std::nullopt;
    const std::wstring wideName = Utf8ToWide(name);
    for (int attempt = 0; attempt < 4; ++attempt) {  // the value may grow between the two calls
        DWORD type = 0, size = 0;
        if (RegQueryValueExW(key.get(), wideName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return std::nullopt;
        reg::Value value{type, std::vector<uint8_t>(size)};
        const LONG status = RegQueryValueExW(key.get(), wideName.c_str(), nullptr, &type,
                                             value.bytes.empty() ? nullptr : value.bytes.data(), &size);
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) return std::nullopt;
        value.type = type;
        value.bytes.resize(size);
        return value;
    }
    return std::nullopt;
}

long SystemRegistry::setValue(Root root, const std::string& path, const std::string& name,
                              const reg::Value& value) {
    RegKey key;
    const LONG status = Open(root, path, KEY_SET_VALUE, key);
    if (status != ERROR_SUCCESS) return status;
    return RegSetValueExW(key.get(), Utf8ToWide(name).c_str(), 0, value.type,
                          value.bytes.empty() ? nullptr : value.bytes.data(), DWORD(value.bytes.size()));
}

long SystemRegistry::deleteValue(Root root, const std::string& path, const std::string& name) {
    RegKey key;
    const LONG status = Open(root, path, KEY_SET_VALUE, key);
    return status != ERROR_SUCCESS ? status : RegDeleteValueW(key.get(), Utf8ToWide(name).c_str());
}

std::vector<std::string> SystemRegistry::subkeys(Root root, const std::string& path) {
    return Names(root, path, [](HKEY key, DWORD i, wchar_t* name, DWORD* length) {
        return RegEnumKeyExW(key, i, name, length, nullptr, nullptr, nullptr, nullptr);
    });
}

std::vector<std::string> SystemRegistry::valueNames(Root root, const std::string& path) {
    return Names(root, path, [](HKEY key, DWORD i, wchar_t* name, DWORD* length) {
        return RegEnumValueW(key, i, name, length, nullptr, nullptr, nullptr, nullptr);
    });
}

}  // namespace win32
