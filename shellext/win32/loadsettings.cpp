/*
 * Reads the current user's settings from the registry into one static snapshot. The first call of
 * Settings fills it under call_once, and later calls return the same object by reference.
 */
#include "shellext/win32/loadsettings.h"

#include <windows.h>

#include <mutex>

#include "win32/handles.h"
#include "win32/windowsversion.h"

namespace pixmoor {

namespace {

shellext::ExtensionSettings ReadSettings() {
    win32::RegKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, shellext::kSettingsKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS) key.reset();

    // Stays empty when the key did not open, and FillSettings then gives the defaults.
    shellext::SettingSource source;
    if (key) {
        source = [&key](const char* name, uint8_t* data, uint32_t* size) {
            DWORD bytes = *size;
            bool ok = RegQueryValueExA(key.get(), name, nullptr, nullptr, data, &bytes) == ERROR_SUCCESS;
            *size = bytes;
            return ok;
        };
    }
    shellext::ExtensionSettings settings = shellext::FillSettings(source);
    // Major version 4 covers Windows 95, 98, Me and NT 4.0, so this holds from Windows 2000 (5.0)
    // on.
    settings.asyncCapable = win32::WindowsVersion().dwMajorVersion > 4;
    return settings;
}

}  // namespace

const shellext::ExtensionSettings& Settings() {
    static std::once_flag read;
    static shellext::ExtensionSettings snapshot;
    std::call_once(read, [] {
        // An exception leaving the lambda would reach the caller and leave the flag unset; caught
        // here, the defaults become the snapshot for good.
        try {
            snapshot = ReadSettings();
        } catch (...) {
            snapshot = shellext::FillSettings(shellext::SettingSource());  // the defaults
        }
    });
    return snapshot;
}

}  // namespace pixmoor
