/*
 * Carries each setting between three forms: the registry's bytes, a typed member in memory and the
 * state of a dialog control. A list holds the settings and runs every load and save over them in
 * the order they were added. Loading goes from registry to member to control, and saving goes back
 * the same way, so the member holds the value wherever a control is absent. The list has to be
 * filled from the dialog table before it is loaded or saved, as both passes visit only what it
 * holds.
 */
#include "cpl/settings.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "cpl/resource.h"
#include "shellext/settings.h"

namespace cpl {

namespace {

// A REG_DWORD that fits a word, read as the extension reads its values.
bool DwordOf(uint32_t type, const uint8_t* data, uint32_t size, uint32_t* word) {
    return type == reg::kDword && shellext::SettingWord(data, size, word);
}

bool StoreDword(uint32_t word, uint32_t* type, uint8_t* data, uint32_t* size) {
    // Refusing before the first write leaves the caller's type, size and buffer untouched.
    if (*size < 4 || !data) return false;
    // Shifting fixes the order as low byte first whatever the host's own order: 258 is stored as
    // 02 01 00 00.
    for (int i = 0; i < 4; ++i) data[i] = uint8_t(word >> (8 * i));
    *type = reg::kDword;
    *size = 4;
    return true;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

void boolSetting::fromRegistry(uint32_t type, const uint8_t* data, uint32_t size) {
    uint32_t word = 0;
    // A stored 2 turns the box on but is written back as 1, since only the truth of the word is
    // kept.
    if (DwordOf(type, data, size, &word)) value = word != 0;
}

void boolSetting::toControl(control& target) const { target.setCheckState(value ? kChecked : kUnchecked); }

void boolSetting::fromControl(const control& source) { value = source.checkState() == kChecked; }

bool boolSetting::toRegistry(uint32_t* type, uint8_t* data, uint32_t* size) const {
    return StoreDword(value ? 1 : 0, type, data, size);
}

void intSetting::fromRegistry(uint32_t type, const uint8_t* data, uint32_t size) {
    uint32_t word = 0;
    // The bits are kept and only their sign is reread: 0xFFFFFFFF becomes -1, and toRegistry's
    // cast turns it back into the same word.
    if (DwordOf(type, data, size, &word)) value = int32_t(word);
}

void intSetting::toControl(control& target) const {
    // The longest text, -2147483648, takes 11 characters and the terminator, so it is never cut.
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(value));
    target.setText(text);
}

void intSetting::fromControl(const control& source) { value = ParseDecimal32(source.text(kIntTextChars)); }

bool intSetting::toRegistry(uint32_t* type, uint8_t* data, uint32_t* size) const {
    return StoreDword(uint32_t(value), type, data, size);
}

int32_t ParseDecimal32(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    // One sign at most is taken, so "+-5" stops at the minus and gives 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // The magnitude saturates one past INT32_MAX, which is INT32_MIN's.
    const int64_t limit = negative ? int64_t(INT32_MAX) + 1 : INT32_MAX;
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Clamping after each digit keeps the next multiplication far inside 64 bits, however many
        // digits follow. For "-2147483649" the last step gives 2147483649, which is cut to
        // 2147483648.
        if (magnitude > limit) magnitude = limit;
    }
    // The negation is done in 64 bits because 2147483648 has no positive 32-bit form.
    return int32_t(negative ? -magnitude : magnitude);
}

void settingList::addBool(const std::string& valueName, int controlId, bool defaultValue) {
    settings_.push_back(std::make_unique<boolSetting>(valueName, controlId, defaultValue));
}

void settingList::addInt(const std::string& valueName, int controlId, int32_t defaultValue) {
    settings_.push_back(std::make_unique<intSetting>(valueName, controlId, defaultValue));
}

void settingList::loadAll(reg::Registry& store) {
    const bool opened = store.openKey(reg::Root::CurrentUser, keyPath, reg::Access::Read) == reg::kOk;
    for (const auto& item : settings_) {
        if (opened) {
            const std::optional<reg::Value> stored = store.queryValue(reg::Root::CurrentUser, keyPath, item->valueName);
            // The size test guards the copy into the fixed buffer; exactly 256 bytes still fit. A
            // value that is absent or larger leaves the member as it was, so loading again does
            // not bring back a default.
            if (stored && stored->bytes.size() <= kReadBufferBytes) {
                uint8_t data[kReadBufferBytes] = {};
                std::copy(stored->bytes.begin(), stored->bytes.end(), data);
                item->fromRegistry(stored->type, data, uint32_t(stored->bytes.size()));
            }
        }
        // This runs even when the key did not open, so the controls then show the values already
        // in memory.
        if (std::unique_ptr<control> target = window.find(item->controlId)) item->toControl(*target);
    }
}

SaveResult settingList::saveAll(reg::Registry& store) {
    SaveResult result;
    // Returning here leaves the members unchanged too, as no control has been read yet.
    if (const long error = store.createKey(reg::Root::CurrentUser, keyPath)) {
        result.error = uint32_t(error);
        return result;
    }
    for (const auto& item : settings_) {
        // A setting without a control writes back what loadAll left in it; saving without loading
        // first would overwrite its stored value with the default.
        if (std::unique_ptr<control> source = window.find(item->controlId)) item->fromControl(*source);
        uint8_t data[kReadBufferBytes] = {};
        // The size goes in as the buffer's room and comes back as the count of bytes to store.
        uint32_t type = 0, size = sizeof data;
        // Every setting fits a word; a failure here is a fault of ours.
        const long error = item->toRegistry(&type, data, &size)
                               ? store.setValue(reg::Root::CurrentUser, keyPath, item->valueName,
                                                reg::Value{type, std::vector<uint8_t>(data, data + size)})
                               : reg::kInsufficientBuffer;
        // Once an error is recorded ok() is false, so later failures cannot replace the first.
        if (error && result.ok()) {
            result.error = uint32_t(error);
            result.valueName = item->valueName;
        }
    }
    return result;
}

namespace {

// The dialog's order; a null field is "maxtiff", the one integer.
struct DialogRow {
    bool shellext::ExtensionSettings::*field;
    int controlId;
};

using shellext::ExtensionSettings;
constexpr DialogRow kDialogRows[] = {
    {&ExtensionSettings::showModel, IDC_MODEL},
    {&ExtensionSettings::showDate, IDC_DATE},
    {&ExtensionSettings::showExposure, IDC_EXPOSURE},
    {&ExtensionSettings::showSize, IDC_IMAGESIZE},
    {&ExtensionSettings::showFlash, IDC_FLASH},
    {&ExtensionSettings::showFocalLength, IDC_FOCALLENGTH},
    {&ExtensionSettings::showComment, IDC_COMMENT},
    {&ExtensionSettings::showCopyright, IDC_COPYRIGHT},
    {nullptr, IDC_MAXTIFF},
    {&ExtensionSettings::cacheThumbnails, IDC_CACHE},
};

// Finds the table entry by comparing member pointers, so names and defaults need no second copy
// here. A row whose field has no entry throws when the list is filled.
const shellext::SettingValue& ValueOf(bool ExtensionSettings::*field) {
    for (const shellext::SettingValue& value : shellext::kSettingValues)
        if (value.field == field) return value;
    throw std::logic_error("a dialog setting that the extension's table lacks");
}

}  // namespace

// Appends without looking for duplicates, so a second call on the same list would load and save
// every value twice.
void AddDialogSettings(settingList& list) {
    for (const DialogRow& row : kDialogRows) {
        if (row.field) {
            const shellext::SettingValue& value = ValueOf(row.field);
            list.addBool(value.name, row.controlId, value.defaultValue);
        } else {
            list.addInt(shellext::kMaxTiffValue, row.controlId, shellext::kMaxTiffDefault);
        }
    }
}

}  // namespace cpl
