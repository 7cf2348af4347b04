#include "shellext/win32/loadsettings.h"

#include <windows.h>

#include "win32/handles.h"

namespace pixmoor {

namespace {

shellext::ExtensionSettings snapshot;

bool MajorVersionAbove4() {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExA(&info)) return false;
#pragma GCC diagnostic pop
    return info.dwMajorVersion > 4;
}

}  // namespace

void LoadSettings() {
    win32::RegKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, shellext::kSettingsKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS) key.reset();

    shellext::SettingSource source;
    if (key) {
        source = [&key](const char* name, uint8_t* data, uint32_t* size) {
            DWORD bytes = *size;
            bool ok = RegQueryValueExA(key.get(), name, nullptr, nullptr, data, &bytes) == ERROR_SUCCESS;
            *size = bytes;
            return ok;
        };
    }
    snapshot = shellext::FillSettings(source);
    snapshot.asyncCapable = MajorVersionAbove4();
}

const shellext::ExtensionSettings& Settings() { return snapshot; }

}  // namespace pixmoor
