// One registry in memory for every suite: keys with case-insensitive names,
// values with their type and bytes, changes that fail on demand, and (when
// asked for) HKEY_CLASSES_ROOT as the system merges it.
#pragma once
#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "registry/registry.h"

namespace testsupport {

class MemoryRegistry : public reg::Registry {
public:
    using Root = reg::Root;
    using Value = reg::Value;

    enum class Change { CreateKey, DeleteKey, SetValue, DeleteValue };

    // Asked before every change of a key (each level of a creation, from
    // the top): a non-zero answer is the change's error and nothing happens.
    std::function<long(Change, Root, const std::string& path)> failChange;
    // Shortcut for failChange: every change of a key under this answer is
    // access denied.
    std::function<bool(Root, const std::string& path)> failWrite;
    // Keys whose deletion is reported done but leaves them.
    std::function<bool(Root, const std::string& path)> keepsDeleted;
    // HKEY_CLASSES_ROOT as Windows shows it: HKCU\Software\Classes over
    // HKLM\Software\Classes. A key the user has, or a new key below one, is
    // read and written in the user's copy; any other is the machine's; the
    // subkeys are those of both. Off: a root of its own.
    bool mergedClasses = false;

    struct Key {
        std::string name;  // the path as first created
        std::map<std::string, std::pair<std::string, Value>> values;  // lower-case name -> name, value
    };
    std::map<std::pair<Root, std::string>, Key> keys;  // by lower-case path

    long openKey(Root root, const std::string& path, reg::Access) override {
        const auto at = Place(root, path);
        return keys.count(Id(at.root, at.path)) ? reg::kOk : reg::kFileNotFound;
    }
    long createKey(Root root, const std::string& path) override {
        if (path.empty()) return reg::kFileNotFound;
        const auto at = Place(root, path);
        // Every level is the path up to one of its backslashes, as given.
        for (size_t slash = at.path.find('\\', 1);; slash = at.path.find('\\', slash + 1)) {
            const std::string level = at.path.substr(0, slash);
            if (const long error = Fails(Change::CreateKey, at.root, level)) return error;
            Key& key = keys[Id(at.root, level)];
            if (key.name.empty()) key.name = level;
            if (slash == std::string::npos) break;
        }
        return reg::kOk;
    }
    long deleteKey(Root root, const std::string& path) override {
        const auto at = Place(root, path);
        if (!keys.count(Id(at.root, at.path))) return reg::kFileNotFound;
        if (!subkeys(at.root, at.path).empty()) return reg::kAccessDenied;
        if (const long error = Fails(Change::DeleteKey, at.root, at.path)) return error;
        if (keepsDeleted && keepsDeleted(at.root, at.path)) return reg::kOk;
        keys.erase(Id(at.root, at.path));
        return reg::kOk;
    }
    std::optional<Value> queryValue(Root root, const std::string& path, const std::string& name) override {
        const Key* key = Find(root, path);
        if (!key) return std::nullopt;
        auto value = key->values.find(Lower(name));
        if (value == key->values.end()) return std::nullopt;
        return value->second.second;
    }
    long setValue(Root root, const std::string& path, const std::string& name, const Value& value) override {
        const auto at = Place(root, path);
        auto key = keys.find(Id(at.root, at.path));
        if (key == keys.end()) return reg::kFileNotFound;
        if (const long error = Fails(Change::SetValue, at.root, at.path)) return error;
        auto& slot = key->second.values[Lower(name)];
        if (slot.first.empty()) slot.first = name;
        slot.second = value;
        return reg::kOk;
    }
    long deleteValue(Root root, const std::string& path, const std::string& name) override {
        const auto at = Place(root, path);
        auto key = keys.find(Id(at.root, at.path));
        if (key == keys.end()) return reg::kFileNotFound;
        if (const long error = Fails(Change::DeleteValue, at.root, at.path)) return error;
        return key->second.values.erase(Lower(name)) ? reg::kOk : reg::kFileNotFound;
    }
    std::vector<std::string> subkeys(Root root, const std::string& path) override {
        std::vector<std::string> names;
        for (const reg::Key& at : Views(root, path)) {
            const std::string prefix = Lower(at.path) + "\\";
            for (const auto& [id, key] : keys) {
                if (id.first != at.root || id.second.compare(0, prefix.size(), prefix) != 0 ||
                    id.second.find('\\', prefix.size()) != std::string::npos)
                    continue;
                const std::string name = key.name.substr(key.name.find_last_of('\\') + 1);
                if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return reg::SameName(n, name); }))
                    names.push_back(name);
            }
        }
        return names;
    }
    std::vector<std::string> valueNames(Root root, const std::string& path) override {
        std::vector<std::string> names;
        if (const Key* key = Find(root, path)) {
            for (const auto& value : key->values) names.push_back(value.second.first);
        }
        return names;
    }

    // A key with every level above it and one value, for setting up.
    void Set(Root root, const std::string& path, const std::string& name, const Value& value) {
        createKey(root, path);
        setValue(root, path, name, value);
    }
    bool hasKey(Root root, const std::string& path) const { return keys.count(Id(root, path)) != 0; }

    // Every key and value, one line each in a fixed order, for comparing
    // whole registries.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const auto& [id, key] : keys) {
            const std::string at = std::to_string(int(id.first)) + "\\" + id.second;
            lines.push_back(at);
            for (const auto& value : key.values) {
                std::string line = at + " | " + (value.second.first.empty() ? "@" : value.second.first) + " " +
                                   std::to_string(value.second.second.type) + ":";
                for (uint8_t byte : value.second.second.bytes) line += " " + std::to_string(byte);
                lines.push_back(line);
            }
        }
        return lines;
    }

    static std::string Lower(std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return text;
    }

private:
    static std::pair<Root, std::string> Id(Root root, const std::string& path) { return {root, Lower(path)}; }

    // The stores a key of root is read from, the one it is written to first.
    std::vector<reg::Key> Views(Root root, const std::string& path) const {
        if (!mergedClasses || root != Root::ClassesRoot) return {{root, path}};
        return {{Root::CurrentUser, reg::Join("Software\\Classes", path)},
                {Root::LocalMachine, reg::Join("Software\\Classes", path)}};
    }
    // A key is where it exists, or goes where its nearest existing level
    // above is: a new subkey of the user's key is the user's too.
    reg::Key Place(Root root, const std::string& path) const {
        const std::vector<reg::Key> views = Views(root, path);
        if (views.size() == 1) return views.front();
        for (std::string level = path;; level = level.substr(0, level.rfind('\\'))) {
            for (const reg::Key& view : Views(root, level)) {
                if (hasKey(view.root, view.path)) return view.root == views.front().root ? views.front() : views.back();
            }
            if (level.find('\\') == std::string::npos) break;
        }
        return views.back();
    }
    const Key* Find(Root root, const std::string& path) const {
        const reg::Key at = Place(root, path);
        auto key = keys.find(Id(at.root, at.path));
        return key == keys.end() ? nullptr : &key->second;
    }
    long Fails(Change change, Root root, const std::string& path) const {
        if (failWrite && failWrite(root, path)) return reg::kAccessDenied;
        return failChange ? failChange(change, root, path) : reg::kOk;
    }
};

}  // namespace testsupport
