#include "shellext/win32/registrar.h"

#include <shlwapi.h>

#include "win32/handles.h"
#include "win32/modulepath.h"

namespace pixmoor {

namespace {

using shellext::ScriptKey;
using shellext::ScriptRootKey;
using shellext::ScriptValue;

HKEY RootKey(ScriptRootKey root) {
    switch (root) {
        case ScriptRootKey::ClassesRoot: return HKEY_CLASSES_ROOT;
        case ScriptRootKey::CurrentUser: return HKEY_CURRENT_USER;
        case ScriptRootKey::LocalMachine: return HKEY_LOCAL_MACHINE;
        case ScriptRootKey::Users: return HKEY_USERS;
    }
    return nullptr;
}

LONG SetString(HKEY key, const char* name, const std::string& data) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), DWORD(data.size() + 1));
}

LONG SetValue(HKEY key, const ScriptValue& value) {
    switch (value.type) {
        case shellext::ScriptValueType::Dword: {
            const DWORD number = value.number;
            return RegSetValueExA(key, value.name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                  sizeof number);
        }
        case shellext::ScriptValueType::Binary:
            return RegSetValueExA(key, value.name.c_str(), 0, REG_BINARY,
                                  reinterpret_cast<const BYTE*>(value.data.data()), DWORD(value.data.size()));
        case shellext::ScriptValueType::String: break;
    }
    return SetString(key, value.name.c_str(), value.data);
}

LONG RegisterKey(HKEY parent, const ScriptKey& entry) {
    if (entry.forceRemove) {
        LONG deleted = SHDeleteKeyA(parent, entry.name.c_str());
        if (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND) return deleted;
    }
    win32::RegKey key;
    LONG status = RegCreateKeyExA(parent, entry.name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, key.put(), nullptr);
    if (status != ERROR_SUCCESS) return status;
    if (entry.hasDefault && (status = SetString(key.get(), nullptr, entry.defaultValue)) != ERROR_SUCCESS) return status;
    for (const ScriptValue& value : entry.values) {
        if ((status = SetValue(key.get(), value)) != ERROR_SUCCESS) return status;
    }
    for (const ScriptKey& sub : entry.subkeys) {
        if ((status = RegisterKey(key.get(), sub)) != ERROR_SUCCESS) return status;
    }
    return ERROR_SUCCESS;
}

// The default value is the script's own wherever it sets one, and no other
// program's business where it does not.
bool HasDefaultValue(HKEY key) { return RegQueryValueExA(key, nullptr, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS; }

bool Missing(LONG status) { return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND; }

LONG UnregisterKey(HKEY parent, const ScriptKey& entry) {
    DWORD subkeysLeft = 0;
    bool foreignValues = false;
    {
        win32::RegKey key;
        LONG status = RegOpenKeyExA(parent, entry.name.c_str(), 0, KEY_ALL_ACCESS, key.put());
        if (Missing(status)) return ERROR_SUCCESS;
        if (status != ERROR_SUCCESS) return status;

        for (const ScriptValue& value : entry.values) {
            status = RegDeleteValueA(key.get(), value.name.c_str());
            if (status != ERROR_SUCCESS && !Missing(status)) return status;
        }
        for (const ScriptKey& sub : entry.subkeys) {
            if ((status = UnregisterKey(key.get(), sub)) != ERROR_SUCCESS) return status;
        }
        DWORD valuesLeft = 0;
        status = RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subkeysLeft, nullptr, nullptr, &valuesLeft,
                                  nullptr, nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS) return status;
        foreignValues = valuesLeft > (HasDefaultValue(key.get()) ? 1u : 0u);
    }
    // A key that gained subkeys or named values the script does not know
    // stays: they belong to someone else (a shared file association key).
    if (entry.noRemove || subkeysLeft > 0 || foreignValues) return ERROR_SUCCESS;
    LONG status = RegDeleteKeyA(parent, entry.name.c_str());
    return Missing(status) ? ERROR_SUCCESS : status;
}

}  // namespace

HRESULT RunScript(std::string_view text, const ScriptVariables& variables, ScriptAction action) {
    const shellext::ParseResult parsed = shellext::ParseScript(text, variables);
    if (!parsed.ok) return E_FAIL;

    for (const shellext::ScriptRoot& root : parsed.script.roots) {
        HKEY rootKey = RootKey(root.key);
        if (!rootKey) return E_FAIL;
        for (const ScriptKey& key : root.keys) {
            LONG status = action == ScriptAction::Register ? RegisterKey(rootKey, key) : UnregisterKey(rootKey, key);
            if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
        }
    }
    return S_OK;
}

HRESULT RunScriptResource(HINSTANCE module, UINT id, ScriptAction action) {
    std::string path;
    const HRESULT named = win32::ModulePath(module, MAX_PATH, path);
    if (FAILED(named)) return named;

    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), "REGISTRY");
    if (!found) return HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND);
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = SizeofResource(module, found);
    if (!data) return HRESULT_FROM_WIN32(ERROR_RESOURCE_DATA_NOT_FOUND);

    const ScriptVariables variables = {{"MODULE", path}};
    return RunScript(std::string_view(static_cast<const char*>(data), size), variables, action);
}

}  // namespace pixmoor
