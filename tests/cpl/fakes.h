// A registry key and a dialog in memory, for the applet's settings.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cpl/settings.h"

namespace cpltest {

// The numbers are those of the Win32 headers. Types and errors are separate sets, so
// kRegDwordBigEndian and kErrorAccessDenied can both be 5.
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDwordBigEndian = 5;
constexpr uint32_t kRegQword = 11;
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorMoreData = 234;

struct Value {
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
    bool operator==(const Value& other) const { return type == other.type && bytes == other.bytes; }
};

// The least significant byte comes first on every host: 2048 is stored as 00 08 00 00.
inline Value Dword(uint32_t v) { return {cpl::kRegDword, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}}; }
inline Value Text(const std::string& text) {
    Value v{kRegSz, std::vector<uint8_t>(text.begin(), text.end())};
    // The terminator counts towards the stored size, so Text("0") is the two bytes 30 00.
    v.bytes.push_back(0);
    return v;
}

// Stores only the bytes a value has, as the registry does: whatever else the
// caller's buffer held stays as it was.
class FakeRegistry : public cpl::registry {
public:
    // Decides whether openForReading succeeds; createForWriting sets it, so a test can tell
    // whether a key was made.
    bool keyExists = false;
    // When not zero, createForWriting returns it and leaves keyExists and open as they were.
    uint32_t createError = 0;
    // Names that set refuses with kErrorAccessDenied; writes of other names go on working.
    std::set<std::string> failingValues;
    std::map<std::string, Value> values;
    std::vector<std::string> written;  // names in the order of the writes
    std::string openedPath;
    bool open = false;

    uint32_t openForReading(const std::string& keyPath) override {
        // Recorded before the key is looked for, so the path can be checked even when opening
        // fails.
        openedPath = keyPath;
        if (!keyExists) return kErrorFileNotFound;
        open = true;
        return 0;
    }
    uint32_t createForWriting(const std::string& keyPath) override {
        openedPath = keyPath;
        if (createError) return createError;
        keyExists = open = true;
        return 0;
    }
    uint32_t query(const std::string& name, uint32_t* type, uint8_t* data, uint32_t* size) override {
        auto it = values.find(name);
        if (!open || it == values.end()) return kErrorFileNotFound;
        // Compared before *size is overwritten. A 300-byte value that does not fit still reports
        // its type and 300 as the size needed, and leaves data untouched.
        const bool fits = it->second.bytes.size() <= *size;
        *size = uint32_t(it->second.bytes.size());
        *type = it->second.type;
        if (!fits) return kErrorMoreData;
        std::copy(it->second.bytes.begin(), it->second.bytes.end(), data);
        return 0;
    }
    uint32_t set(const std::string& name, uint32_t type, const uint8_t* data, uint32_t size) override {
        if (!open) return kErrorFileNotFound;
        // A refused write changes neither values nor written, so written lists successful writes
        // only.
        if (failingValues.count(name)) return kErrorAccessDenied;
        values[name] = {type, std::vector<uint8_t>(data, data + size)};
        written.push_back(name);
        return 0;
    }
    // The key and its values stay, so it can be opened again for a later load or save.
    void close() override { open = false; }
};

struct FakeControl : cpl::control {
    int check = cpl::kUnchecked;
    std::string shown;

    int checkState() const override { return check; }
    void setCheckState(int state) override { check = state; }
    // A shorter text comes back whole, since substr stops at the end.
    std::string text(size_t maxChars) const override { return shown.substr(0, maxChars); }
    void setText(const std::string& text) override { shown = text; }
};

// A dialog's controls by id; ids without a control find nothing.
class FakeDialog : public cpl::dialog {
public:
    std::map<int, FakeControl> controls;

    std::unique_ptr<cpl::control> find(int controlId) override {
        auto it = controls.find(controlId);
        if (it == controls.end()) return nullptr;
        // The caller owns just this handle. The state is in the map, so what was set through it
        // can still be read there once the handle is gone.
        return std::make_unique<Handle>(it->second);
    }

private:
    // Forwards to a control of the map, which outlives it.
    struct Handle : cpl::control {
        explicit Handle(FakeControl& target) : target(target) {}
        int checkState() const override { return target.checkState(); }
        void setCheckState(int state) override { target.setCheckState(state); }
        std::string text(size_t maxChars) const override { return target.text(maxChars); }
        void setText(const std::string& text) override { target.setText(text); }
        FakeControl& target;
    };
};

}  // namespace cpltest
