// The user's choices for the info tip and the thumbnail cache: the registry
// layout they are stored in, and the rule that turns raw value data into the
// read-only snapshot the extension works from.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

namespace shellext {

struct ExtensionSettings {
    bool showModel = true;
    bool showDate = true;
    bool showExposure = true;
    bool showSize = true;
    bool showFlash = false;
    bool showFocalLength = true;
    bool showComment = false;
    bool showCopyright = true;
    bool cacheThumbnails = true;
    // Background extraction is offered only on Windows 2000 and later; the
    // platform code sets this, the registry never does.
    bool asyncCapable = false;
};

// Under HKEY_CURRENT_USER.
constexpr const char kSettingsKey[] = "software\\brambleco\\pixmoor\\settings";

// One boolean value of the key, in the order the extension reads them.
struct SettingValue {
    const char* name;
    bool defaultValue;
    bool ExtensionSettings::*field;
};

constexpr std::array<SettingValue, 9> kSettingValues = {{
    {"model", true, &ExtensionSettings::showModel},
    {"date", true, &ExtensionSettings::showDate},
    {"exposure", true, &ExtensionSettings::showExposure},
    {"size", true, &ExtensionSettings::showSize},
    {"flash", false, &ExtensionSettings::showFlash},
    {"focallength", true, &ExtensionSettings::showFocalLength},
    {"comment", false, &ExtensionSettings::showComment},
    {"copyright", true, &ExtensionSettings::showCopyright},
    {"cache", true, &ExtensionSettings::cacheThumbnails},
}};

// The tenth value of the key: kept and written by the control panel only;
// the extension never reads it.
constexpr const char kMaxTiffValue[] = "maxtiff";
constexpr int32_t kMaxTiffDefault = 1024;

// Bytes the extension offers for one value: a DWORD's worth. Larger data
// makes the query fail, and the value keeps its default.
constexpr uint32_t kSettingBufferBytes = 4;

// The word that value data stands for: its bytes are the low end of a
// zero-extended little-endian 32-bit word, so a short value never borrows
// bytes from elsewhere. False, with *word untouched, for data longer than a
// word (or missing data). The control panel reads its DWORDs the same way.
bool SettingWord(const uint8_t* data, uint32_t size, uint32_t* word);

// Turns one query result into a field: set when the word of the returned
// bytes (SettingWord) is not zero. A failed query (or one that claims more
// than the buffer holds) gives the default. The registry type is never
// looked at.
bool SettingFromQuery(bool succeeded, const uint8_t* data, uint32_t size, bool defaultValue);

// Asks for one named value like RegQueryValueExA: data has room for *size
// bytes (preset to kSettingBufferBytes); on success *size is the number of
// bytes stored. Returns whether the query succeeded.
using SettingSource = std::function<bool(const char* name, uint8_t* data, uint32_t* size)>;

// Reads the nine values in table order. asyncCapable stays false. An empty
// source gives the defaults, as a missing key does. The DLL's source is the
// settings key (shellext/win32/loadsettings.cpp).
ExtensionSettings FillSettings(const SettingSource& source);

}  // namespace shellext
