// A registry in memory for the registrar's tests: keys with case-insensitive
// names, values with their type and bytes, and writes that fail on demand.
#pragma once
#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shellext/registrar.h"

namespace testsupport {

// Keys live in one flat map, found by an id built from the root and the lower-case path; the tree
// exists only through ids that begin with a parent's id and a backslash. The writing methods ask
// failWrite before touching anything, so a refused call leaves the map as it was. Results are
// Windows error codes: 0 for success, 5 for access denied, and kRegFileNotFound.
class MemoryRegistry : public shellext::Registry {
public:
    using Root = shellext::ScriptRootKey;
    using RegData = shellext::RegData;

    // A write (create, set, delete) under this path fails with access denied.
    std::function<bool(Root, const std::string& path)> failWrite;

    bool keyExists(Root root, const std::string& path) override { return keys_.count(Id(root, path)) != 0; }
    // Makes every missing parent on the way, as Windows does. failWrite is asked once, with the
    // full path, and not for the parents.
    long createKey(Root root, const std::string& path) override {
        if (Fails(root, path)) return kDenied;
        std::string at;
        for (const std::string& part : Split(path)) {
            at = at.empty() ? part : at + "\\" + part;
            Key& key = keys_[Id(root, at)];
            // An existing key keeps the spelling it was first made with.
            if (key.name.empty()) key.name = part;
        }
        return 0;
    }
    // A key that does not exist counts as deleted: the result is still 0.
    long deleteTree(Root root, const std::string& path) override {
        if (Fails(root, path)) return kDenied;
        const std::string id = Id(root, path);
        for (auto it = keys_.begin(); it != keys_.end();) {
            // The backslash after the id keeps a sibling alive: deleting ".nef" must not take
            // ".nefx" along.
            it = it->first == id || it->first.rfind(id + "\\", 0) == 0 ? keys_.erase(it) : std::next(it);
        }
        return 0;
    }
    long deleteKey(Root root, const std::string& path) override {
        if (Fails(root, path)) return kDenied;
        if (!keyExists(root, path)) return shellext::kRegFileNotFound;
        // A key with subkeys is refused; only deleteTree removes those.
        if (!subkeys(root, path).empty()) return kDenied;
        keys_.erase(Id(root, path));
        return 0;
    }
    std::optional<RegData> queryValue(Root root, const std::string& path, const std::string& name) override {
        auto key = keys_.find(Id(root, path));
        if (key == keys_.end()) return std::nullopt;
        auto value = key->second.values.find(Lower(name));
        if (value == key->second.values.end()) return std::nullopt;
        return value->second.second;
    }
    // Unlike Set, this does not make the key: a missing one is an error.
    long setValue(Root root, const std::string& path, const std::string& name, const RegData& data) override {
        if (Fails(root, path)) return kDenied;
        auto key = keys_.find(Id(root, path));
        if (key == keys_.end()) return shellext::kRegFileNotFound;
        auto& slot = key->second.values[Lower(name)];
        // A value written again under another case keeps its first spelling and takes the new
        // data. The default value's name stays empty.
        if (slot.first.empty() && !name.empty()) slot.first = name;
        slot.second = data;
        return 0;
    }
    long deleteValue(Root root, const std::string& path, const std::string& name) override {
        if (Fails(root, path)) return kDenied;
        auto key = keys_.find(Id(root, path));
        if (key == keys_.end()) return shellext::kRegFileNotFound;
        return key->second.values.erase(Lower(name)) ? 0L : long(shellext::kRegFileNotFound);
    }
    std::vector<std::string> subkeys(Root root, const std::string& path) override {
        std::vector<std::string> names;
        const std::string prefix = Id(root, path) + "\\";
        for (const auto& [id, key] : keys_) {
            // Only direct children count: below ".nef" this takes ".nef\shellex" but not
            // ".nef\shellex\{...}", which has a further backslash after the prefix.
            if (id.rfind(prefix, 0) == 0 && id.find('\\', prefix.size()) == std::string::npos) names.push_back(key.name);
        }
        return names;
    }
    // The default value is listed as an empty string, and a missing key gives an empty list.
    std::vector<std::string> valueNames(Root root, const std::string& path) override {
        std::vector<std::string> names;
        auto key = keys_.find(Id(root, path));
        if (key == keys_.end()) return names;
        for (const auto& value : key->second.values) names.push_back(value.second.first);
        return names;
    }

    // Drops both results, so a write that failWrite refuses goes unnoticed here.
    void Set(Root root, const std::string& path, const std::string& name, const RegData& data) {
        createKey(root, path);
        setValue(root, path, name, data);
    }

    // Every key and value, one line each in a fixed order, for comparing
    // whole registries.
    std::vector<std::string> Lines() const {
        // Key ids are in lower case, so a key's spelling is not compared, while a value's is. Type
        // 3 with bytes 1, 2, 3 under "Flags" gives "<id> | Flags 3: 1 2 3".
        std::vector<std::string> lines;
        for (const auto& [id, key] : keys_) {
            lines.push_back(id);
            for (const auto& value : key.values) {
                std::string line = id + " | " + (value.second.first.empty() ? "@" : value.second.first) + " " +
                                   std::to_string(value.second.second.type) + ":";
                for (uint8_t byte : value.second.second.bytes) line += " " + std::to_string(byte);
                lines.push_back(line);
            }
        }
        return lines;
    }

private:
    static constexpr long kDenied = 5;

    struct Key {
        std::string name;
        std::map<std::string, std::pair<std::string, RegData>> values;  // by lower-case name
    };

    static std::string Lower(std::string text) {
        // The unsigned char matters: tolower on a negative char is undefined, and UTF-8 text has
        // such bytes.
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return text;
    }
    static std::vector<std::string> Split(const std::string& path) {
        std::vector<std::string> parts;
        size_t start = 0;
        while (start <= path.size()) {
            // Without a further backslash, find gives npos and min turns it into the end of the
            // path; start then passes the size and the loop ends. Empty parts are dropped, so an
            // empty path has none.
            const size_t end = std::min(path.find('\\', start), path.size());
            if (end > start) parts.push_back(path.substr(start, end - start));
            start = end + 1;
        }
        return parts;
    }
    // The root's number comes first, so the same path under two roots gives two keys.
    static std::string Id(Root root, const std::string& path) { return std::to_string(int(root)) + "\\" + Lower(path); }
    // An unset failWrite is false as a condition, so by default no write fails.
    bool Fails(Root root, const std::string& path) const { return failWrite && failWrite(root, path); }

    std::map<std::string, Key> keys_;
};

}  // namespace testsupport
