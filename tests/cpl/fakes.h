// The settings key in the memory registry and a dialog in memory, for the
// applet's settings.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cpl/settings.h"
#include "shellext/settings.h"
#include "../support/memory_registry.h"

namespace cpltest {

using Value = reg::Value;

constexpr uint32_t kRegDwordBigEndian = 5;

inline Value Dword(uint32_t v) { return reg::DwordValue(v); }
inline Value Text(const std::string& text) { return reg::StringValue(text); }

// The memory registry, watched: which key was opened, which values were
// written in order, and writes that fail by value name or key creation.
class FakeRegistry : public testsupport::MemoryRegistry {
public:
    long createError = 0;
    std::set<std::string> failingValues;
    std::vector<std::string> written;
    std::string openedPath;

    FakeRegistry() {
        failChange = [this](Change change, Root, const std::string&) {
            return change == Change::CreateKey ? createError : reg::kOk;
        };
    }

    long openKey(Root root, const std::string& path, reg::Access access) override {
        openedPath = path;
        return MemoryRegistry::openKey(root, path, access);
    }
    long createKey(Root root, const std::string& path) override {
        openedPath = path;
        return MemoryRegistry::createKey(root, path);
    }
    long setValue(Root root, const std::string& path, const std::string& name, const Value& value) override {
        if (failingValues.count(name)) return reg::kAccessDenied;
        const long status = MemoryRegistry::setValue(root, path, name, value);
        if (status == reg::kOk) written.push_back(name);
        return status;
    }

    bool hasSettingsKey() const { return hasKey(Root::CurrentUser, shellext::kSettingsKey); }
    void put(const std::string& name, const Value& value) { Set(Root::CurrentUser, shellext::kSettingsKey, name, value); }
    Value at(const std::string& name) {
        return queryValue(Root::CurrentUser, shellext::kSettingsKey, name).value_or(Value{});
    }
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
