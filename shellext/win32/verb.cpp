#include "shellext/win32/verb.h"

#include <windows.h>
#include <shlwapi.h>

#include "shellext/previewverb.h"
#include "shellext/win32/module.h"
#include "win32/modulepath.h"

namespace pixmoor {

namespace {

constexpr char kFileType[] = ".nef";

bool CreateKey(HKEY parent, const char* name, win32::RegKey& key) {
    return RegCreateKeyExA(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key.put(),
                           nullptr) == ERROR_SUCCESS;
}

void SetDefaultString(HKEY key, const std::string& text) {
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size() + 1));
}

// The default value of .nef when it is a non-empty REG_SZ that can name a
// key; empty otherwise (other types are some other program's business).
std::string ProgIdOf(HKEY fileType) {
    char data[MAX_PATH] = {};
    DWORD type = 0;
    DWORD size = sizeof data - 1;  // one zero beyond whatever is read
    if (RegQueryValueExA(fileType, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS)
        return std::string();
    if (type != REG_SZ) return std::string();
    return std::string(data);
}

std::string ModulePath() {
    std::string path;
    win32::ModulePath(TheModule().Instance(), MAX_PATH, path);
    return path;  // empty when the name does not fit
}

}  // namespace

bool OpenFileTypeKey(win32::RegKey& key) {
    win32::RegKey fileType;
    if (!CreateKey(HKEY_CLASSES_ROOT, kFileType, fileType)) return false;

    const std::string progId = ProgIdOf(fileType.get());
    if (!progId.empty()) {
        win32::RegKey owner;
        if (CreateKey(HKEY_CLASSES_ROOT, progId.c_str(), owner)) {
            key = std::move(owner);
            return true;
        }
    }
    key = std::move(fileType);
    return true;
}

void RegisterPreviewVerb() {
    win32::RegKey fileType;
    if (!OpenFileTypeKey(fileType)) return;
    const std::string command = shellext::PreviewCommand(ModulePath());

    win32::RegKey shell, verb, commandKey;
    if (!CreateKey(fileType.get(), "Shell", shell)) return;
    if (!CreateKey(shell.get(), shellext::kPreviewVerb, verb)) return;
    SetDefaultString(verb.get(), shellext::kPreviewVerb);
    if (!CreateKey(verb.get(), "command", commandKey)) return;
    SetDefaultString(commandKey.get(), command);
}

void UnregisterPreviewVerb() {
    win32::RegKey fileType;
    if (!OpenFileTypeKey(fileType)) return;
    win32::RegKey shell;
    if (!CreateKey(fileType.get(), "Shell", shell)) return;
    // Shell itself stays: other verbs may live there.
    SHDeleteKeyA(shell.get(), shellext::kPreviewVerb);
}

}  // namespace pixmoor
