#include "shellext/win32/registrar.h"

#include <shlwapi.h>

#include <vector>

#include "pixmoor/version.h"
#include "win32/handles.h"
#include "win32/modulepath.h"
#include "win32/registryroot.h"
#include "win32/widetext.h"

namespace pixmoor {

namespace {

using shellext::RegData;
using shellext::ScriptRootKey;

using win32::RootKey;

using win32::Utf8ToWide;

std::string Utf8(const wchar_t* wide, size_t count) { return win32::WideToUtf8(std::wstring(wide, count)); }

// Names longest the registry allows: keys 255 characters, values 16383.
constexpr DWORD kNameRoom = 16384;

class SystemRegistryImpl : public shellext::Registry {
public:
    bool keyExists(ScriptRootKey root, const std::string& path) override {
        win32::RegKey key;
        return Open(root, path, KEY_READ, key) == ERROR_SUCCESS;
    }
    long createKey(ScriptRootKey root, const std::string& path) override {
        win32::RegKey key;
        return RegCreateKeyExW(RootKey(root), Utf8ToWide(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                               nullptr, key.put(), nullptr);
    }
    long deleteTree(ScriptRootKey root, const std::string& path) override {
        const LONG status = SHDeleteKeyW(RootKey(root), Utf8ToWide(path).c_str());
        return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
    }
    long deleteKey(ScriptRootKey root, const std::string& path) override {
        return RegDeleteKeyW(RootKey(root), Utf8ToWide(path).c_str());
    }
    std::optional<RegData> queryValue(ScriptRootKey root, const std::string& path, const std::string& name) override {
        win32::RegKey key;
        if (Open(root, path, KEY_READ, key) != ERROR_SUCCESS) return std::nullopt;
        const std::wstring wideName = Utf8ToWide(name);
        for (int attempt = 0; attempt < 4; ++attempt) {  // the value may grow between the two calls
            DWORD type = 0, size = 0;
            if (RegQueryValueExW(key.get(), wideName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
                return std::nullopt;
            RegData data{type, std::vector<uint8_t>(size)};
            const LONG status = RegQueryValueExW(key.get(), wideName.c_str(), nullptr, &type,
                                                 data.bytes.empty() ? nullptr : data.bytes.data(), &size);
            if (status == ERROR_MORE_DATA) continue;
            if (status != ERROR_SUCCESS) return std::nullopt;
            data.type = type;
            data.bytes.resize(size);
            return data;
        }
        return std::nullopt;
    }
    long setValue(ScriptRootKey root, const std::string& path, const std::string& name, const RegData& data) override {
        win32::RegKey key;
        const LONG status = Open(root, path, KEY_SET_VALUE, key);
        if (status != ERROR_SUCCESS) return status;
        return RegSetValueExW(key.get(), Utf8ToWide(name).c_str(), 0, data.type, data.bytes.empty() ? nullptr : data.bytes.data(),
                              DWORD(data.bytes.size()));
    }
    long deleteValue(ScriptRootKey root, const std::string& path, const std::string& name) override {
        win32::RegKey key;
        const LONG status = Open(root, path, KEY_SET_VALUE, key);
        return status != ERROR_SUCCESS ? status : RegDeleteValueW(key.get(), Utf8ToWide(name).c_str());
    }
    std::vector<std::string> subkeys(ScriptRootKey root, const std::string& path) override {
        return Names(root, path, [](HKEY key, DWORD i, wchar_t* name, DWORD* length) {
            return RegEnumKeyExW(key, i, name, length, nullptr, nullptr, nullptr, nullptr);
        });
    }
    std::vector<std::string> valueNames(ScriptRootKey root, const std::string& path) override {
        return Names(root, path, [](HKEY key, DWORD i, wchar_t* name, DWORD* length) {
            return RegEnumValueW(key, i, name, length, nullptr, nullptr, nullptr, nullptr);
        });
    }

private:
    static LONG Open(ScriptRootKey root, const std::string& path, REGSAM access, win32::RegKey& key) {
        return RegOpenKeyExW(RootKey(root), Utf8ToWide(path).c_str(), 0, access, key.put());
    }
    // The names that enumerate gives for index 0, 1, ... until it fails.
    template <class Enumerate>
    static std::vector<std::string> Names(ScriptRootKey root, const std::string& path, Enumerate enumerate) {
        std::vector<std::string> names;
        win32::RegKey key;
        if (Open(root, path, KEY_READ, key) != ERROR_SUCCESS) return names;
        std::vector<wchar_t> name(kNameRoom);
        for (DWORD i = 0;; ++i) {
            DWORD length = kNameRoom;
            if (enumerate(key.get(), i, name.data(), &length) != ERROR_SUCCESS) break;
            names.push_back(Utf8(name.data(), length));
        }
        return names;
    }
};

}  // namespace

std::unique_ptr<shellext::Registry> SystemRegistry() {
    return std::make_unique<shellext::MachineClasses>(std::make_shared<SystemRegistryImpl>());
}

shellext::RegistryPlace DllRecords() {
    return {ScriptRootKey::LocalMachine, std::string("SOFTWARE\\") + PIXMOOR_COMPANY + "\\" + PIXMOOR_PRODUCT + "\\Registration"};
}

namespace {

HRESULT RunParsed(std::string_view text, const ScriptVariables& variables, ScriptAction action,
                  const shellext::SharedKeys& shared, bool ownViewOnly) {
    const shellext::ParseResult parsed = shellext::ParseScript(text, variables);
    if (!parsed.ok) return E_FAIL;
    for (const shellext::ScriptRoot& root : parsed.script.roots) {
        if (!RootKey(root.key)) return E_FAIL;
    }
    const shellext::Script script = ownViewOnly ? shellext::OwnViewPart(parsed.script) : parsed.script;
    const long status = shellext::RunScript(*SystemRegistry(), script, shared, action);
    return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
}

}  // namespace

HRESULT RunScript(std::string_view text, const ScriptVariables& variables, ScriptAction action,
                  const shellext::SharedKeys& shared) {
    return RunParsed(text, variables, action, shared, false);
}

bool RegistersOwnViewOnly() {
#ifdef _WIN64
    return false;
#else
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
#endif
}

HRESULT ModuleNameUtf8(HINSTANCE module, std::string& name) {
    std::wstring path;
    const HRESULT named = win32::ModulePath(module, MAX_PATH, path);
    name = SUCCEEDED(named) ? Utf8(path.data(), path.size()) : std::string();
    return named;
}

HRESULT RunScriptResource(HINSTANCE module, UINT id, ScriptAction action, bool ownViewOnly) {
    std::string path;
    const HRESULT named = ModuleNameUtf8(module, path);
    if (FAILED(named)) return named;

    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), "REGISTRY");
    if (!found) return HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND);
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = SizeofResource(module, found);
    if (!data) return HRESULT_FROM_WIN32(ERROR_RESOURCE_DATA_NOT_FOUND);

    const ScriptVariables variables = {{"MODULE", path}};
    return RunParsed(std::string_view(static_cast<const char*>(data), size), variables, action,
                     shellext::DllSharedKeys(DllRecords()), ownViewOnly);
}

HRESULT ForgetDllRecords() {
    const long status = shellext::ForgetRecords(*SystemRegistry(), DllRecords());
    return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
}

}  // namespace pixmoor
