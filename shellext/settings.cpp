/*
 * Turns raw registry bytes into the settings snapshot: FillSettings queries the source for each
 * table entry, SettingFromQuery chooses between data and default, and SettingWord decodes the
 * bytes.
 */
#include "shellext/settings.h"

namespace shellext {

bool SettingWord(const uint8_t* data, uint32_t size, uint32_t* word) {
    // The four-byte limit also keeps the shift below at 24 or less, within the 32-bit word.
    if (size > kSettingBufferBytes || (size > 0 && !data)) return false;
    uint32_t result = 0;
    for (uint32_t i = 0; i < size; ++i) result |= uint32_t(data[i]) << (8 * i);
    *word = result;
    return true;
}

bool SettingFromQuery(bool succeeded, const uint8_t* data, uint32_t size, bool defaultValue) {
    uint32_t word = 0;
    // A successful query of zero bytes decodes to word 0, so it gives false, not the default.
    if (!succeeded || !SettingWord(data, size, &word)) return defaultValue;
    return word != 0;
}

ExtensionSettings FillSettings(const SettingSource& source) {
    ExtensionSettings settings;
    for (const SettingValue& value : kSettingValues) {
        bool result = value.defaultValue;
        if (source) {
            // Fresh zeros each time, so a short value never shows bytes of the
            // one read before it.
            uint8_t data[kSettingBufferBytes] = {};
            uint32_t size = kSettingBufferBytes;
            bool ok = source(value.name, data, &size);
            result = SettingFromQuery(ok, data, size, value.defaultValue);
        }
        settings.*value.field = result;
    }
    return settings;
}

}  // namespace shellext
