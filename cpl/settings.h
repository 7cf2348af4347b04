// The applet's settings: each one binds a registry value of the settings key
// to a dialog control. The registry is the registry room's interface, under
// HKEY_CURRENT_USER; the dialog is reached through the small interfaces
// below, so the conversions run without Windows; the Win32 edge (cpl/win32)
// wraps the dialog's controls and passes the system's registry.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "registry/registry.h"

namespace cpl {

// Bytes offered for one value when it is read; larger data fails the read.
constexpr uint32_t kReadBufferBytes = 256;
// Characters of an integer control's text that are converted.
constexpr size_t kIntTextChars = 15;

// Check box states, as BM_GETCHECK answers.
constexpr int kUnchecked = 0;
constexpr int kChecked = 1;

// A dialog control as a setting sees it.
class control {
public:
    virtual ~control() = default;
    virtual int checkState() const = 0;
    virtual void setCheckState(int state) = 0;
    // At most maxChars characters of the control's text.
    virtual std::string text(size_t maxChars) const = 0;
    virtual void setText(const std::string& text) = 0;
};

// The dialog's controls by identifier; null when the dialog lacks one.
class dialog {
public:
    virtual std::unique_ptr<control> find(int controlId) = 0;

protected:
    ~dialog() = default;
};

// One persisted value and the control that edits it.
class setting {
public:
    setting(std::string valueName, int controlId) : valueName(std::move(valueName)), controlId(controlId) {}
    virtual ~setting() = default;
    setting(const setting&) = delete;
    setting& operator=(const setting&) = delete;

    // A value as read: its registry type, bytes and byte count.
    virtual void fromRegistry(uint32_t type, const uint8_t* data, uint32_t size) = 0;
    virtual void toControl(control& target) const = 0;
    virtual void fromControl(const control& source) = 0;
    // The type, bytes and byte count to store; *size holds the buffer's room
    // on entry. False, with nothing stored, when the room is too small.
    virtual bool toRegistry(uint32_t* type, uint8_t* data, uint32_t* size) const = 0;

    const std::string valueName;
    const int controlId;
};

// A check box. Only a REG_DWORD that fits a word changes the value: it is
// on when the word is not zero, read by the extension's rule (short data is
// zero-extended). Any other type, or longer data, leaves the value as it
// was, which is what the extension also falls back to.
class boolSetting : public setting {
public:
    boolSetting(std::string valueName, int controlId, bool value)
        : setting(std::move(valueName), controlId), value(value) {}

    void fromRegistry(uint32_t type, const uint8_t* data, uint32_t size) override;
    void toControl(control& target) const override;
    // An indeterminate box counts as off.
    void fromControl(const control& source) override;
    bool toRegistry(uint32_t* type, uint8_t* data, uint32_t* size) const override;

    bool value;
};

// A signed 32-bit number shown as decimal text. Read from the registry like
// boolSetting (REG_DWORD only); read from the control by ParseDecimal32.
class intSetting : public setting {
public:
    intSetting(std::string valueName, int controlId, int32_t value)
        : setting(std::move(valueName), controlId), value(value) {}

    void fromRegistry(uint32_t type, const uint8_t* data, uint32_t size) override;
    void toControl(control& target) const override;
    void fromControl(const control& source) override;
    bool toRegistry(uint32_t* type, uint8_t* data, uint32_t* size) const override;

    int32_t value;
};

// Decimal text to a number by strtol's rules for base 10: leading white
// space, then an optional sign, then digits up to the first non-digit; no
// digits give 0, and a number beyond 32 bits gives INT32_MAX or INT32_MIN.
int32_t ParseDecimal32(const std::string& text);

// Why saveAll wrote nothing or not everything.
struct SaveResult {
    uint32_t error = 0;     // the first Win32 error; 0 when everything was written
    std::string valueName;  // the value that failed; empty when the key did
    bool ok() const { return error == 0; }
};

// The settings of one key, bound to one dialog; it owns its settings.
class settingList {
public:
    settingList(std::string keyPath, dialog& window) : keyPath(std::move(keyPath)), window(window) {}
    settingList(const settingList&) = delete;
    settingList& operator=(const settingList&) = delete;

    void addBool(const std::string& valueName, int controlId, bool defaultValue);
    void addInt(const std::string& valueName, int controlId, int32_t defaultValue);

    // Reads every value the key (under HKEY_CURRENT_USER) has and shows each
    // setting in its control. A key that cannot be opened leaves every
    // setting at its default.
    void loadAll(reg::Registry& store);
    // Takes every setting from its control (a setting without one keeps its
    // value), creates the key and writes all of them. Every value is tried
    // even after one fails; the result names the first failure.
    SaveResult saveAll(reg::Registry& store);

    const std::vector<std::unique_ptr<setting>>& settings() const { return settings_; }

    const std::string keyPath;
    dialog& window;

private:
    std::vector<std::unique_ptr<setting>> settings_;
};

// Adds the dialog's ten settings in their order: the extension's nine
// booleans, with "maxtiff" before the last of them ("cache"). Names and
// defaults come from the extension's table.
void AddDialogSettings(settingList& list);

}  // namespace cpl
