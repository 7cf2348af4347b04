#include "installer/registry.h"

#include <map>
#include <set>
#include <vector>

#include "installer/limits.h"
#include "installer/messages.h"
#include "installer/paths.h"
#include "registry/changes.h"

namespace installer {

namespace {

std::string lower(std::string text) {
    for (char& c : text) c = char(tolower(static_cast<unsigned char>(c)));
    return text;
}

bool isUnder(const KeyPath& key, const KeyPath& top) {
    if (key.root != top.root) return false;
    if (equalNoCase(key.path, top.path)) return true;
    return key.path.size() > top.path.size() && key.path[top.path.size()] == '\\' &&
           equalNoCase(key.path.substr(0, top.path.size()), top.path);
}

const KeyPath* coveringKey(const std::vector<KeyPath>& tops, const KeyPath& key) {
    for (const KeyPath& top : tops)
        if (isUnder(key, top)) return &top;
    return nullptr;
}

// Whether a named key lies at or below the key: the key is on its way.
bool leadsTo(const KeyPath& key, const std::vector<KeyPath>& named) {
    for (const KeyPath& n : named)
        if (isUnder(n, key)) return true;
    return false;
}

bool isNamed(const KeyPath& key, const std::vector<KeyPath>& named) {
    for (const KeyPath& n : named)
        if (n.root == key.root && equalNoCase(n.path, key.path)) return true;
    return false;
}

// Whether every key below `key` is named or on the way to a named one: a
// key the installation created holds nothing of anyone else's.
bool onlyNamedBelow(Platform& platform, const KeyPath& key, const std::vector<KeyPath>& named) {
    for (const std::string& sub : platform.subkeys(key.root, key.path)) {
        KeyPath child{key.root, key.path + "\\" + sub};
        if (!leadsTo(child, named) || !onlyNamedBelow(platform, child, named)) return false;
    }
    return true;
}

std::string recordId(const KeyPath& key, const std::string& name) { return lower(keyText(key)) + '\n' + lower(name); }

// The values an installed copy writes outside HKEY_CURRENT_USER, by key and
// name: every one, since a write that failed leaves an earlier one.
using WrittenValues = std::map<std::string, std::vector<RegValue>>;

WrittenValues valuesOfFile(const std::string& text) {
    WrittenValues values;
    std::optional<KeyPath> key;
    for (const std::string& line : registryLines(text)) {
        LineKind kind = lineKind(line);
        if (kind == LineKind::Key) {
            key = outsideCurrentUser(keyOfLine(line)) ? parseKeyText(keyOfLine(line)) : std::nullopt;
        } else if (kind == LineKind::DeletedKey) {
            key.reset();
        } else if (key && (kind == LineKind::NamedValue || kind == LineKind::DefaultValue)) {
            std::optional<ValueLine> value = parseValueLine(line);
            if (value && !value->remove) values[recordId(*key, value->name)].push_back(value->value);
        }
    }
    return values;
}

// Strings compare without the terminators a registry may add or drop.
// A file's text is compared as the registry keeps it (storedForm).
bool sameValue(const RegValue& a, const RegValue& b) {
    if (a.type != b.type) return false;
    if (a.type != reg::kSz && a.type != reg::kExpandSz) return a.data == b.data;
    auto text = [](const RegValue& v) {
        const RegValue stored = storedForm(v);
        std::string t(stored.data.begin(), stored.data.end());
        while (!t.empty() && t.back() == '\0') t.pop_back();
        return t;
    };
    return text(a) == text(b);
}

// Whether a value the copy writes in the key's tree holds other data now:
// another installation wrote there since, and still owns it.
bool rewrittenSince(Platform& platform, const KeyPath& key, const WrittenValues& written) {
    for (const std::string& name : platform.valueNames(key.root, key.path)) {
        auto it = written.find(recordId(key, name));
        if (it == written.end()) continue;
        std::optional<RegValue> now = platform.queryValue(key.root, key.path, name);
        if (!now) continue;
        bool ours = false;
        for (const RegValue& written : it->second) ours = ours || sameValue(*now, written);
        if (!ours) return true;
    }
    for (const std::string& sub : platform.subkeys(key.root, key.path))
        if (rewrittenSince(platform, KeyPath{key.root, key.path + "\\" + sub}, written)) return true;
    return false;
}

// A created key may go when a named key lies at or below it, nothing else
// does, and what the copy wrote there is still as it wrote it.
bool mayDelete(Platform& platform, const KeyPath& key, const std::vector<KeyPath>& named,
               const WrittenValues& written) {
    return leadsTo(key, named) && onlyNamedBelow(platform, key, named) && !rewrittenSince(platform, key, written);
}

// The backup being written while an installation applies its file.
class Backup {
public:
    Backup(Context& context, std::string path, std::string folder)
        : context_(context), path_(std::move(path)), folder_(std::move(folder)) {}

    bool create() { return active_ = context_.platform.writeFile(path_, "REGEDIT4\n"); }
    // An earlier installation's backup: what it records stays the first
    // state; this run adds what it changes beyond that.
    void resume(const std::string& text) {
        active_ = true;
        std::optional<KeyPath> key;
        for (const std::string& line : registryLines(text)) {
            LineKind kind = lineKind(line);
            if (kind == LineKind::DeletedKey) {
                key.reset();
                if (std::optional<KeyPath> top = parseKeyText(keyOfLine(line))) created_.push_back(*top);
            } else if (kind == LineKind::Key) {
                key = parseKeyText(keyOfLine(line));
            } else if (key && (kind == LineKind::NamedValue || kind == LineKind::DefaultValue)) {
                if (std::optional<ValueLine> value = parseValueLine(line)) recorded_.insert(recordId(*key, value->name));
            }
        }
    }
    bool active() const { return active_; }
    bool failed() const { return failed_; }

    // Before a key line outside HKEY_CURRENT_USER is opened: records the
    // topmost level the opening will create. A key that exists but holds
    // nothing but values the file writes, no subkeys, and a string naming
    // this very folder, is the leftover of an earlier installation here whose
    // folder was deleted by hand: it counts as created, so that removal can
    // take it away. False when the record could not be
    // written: the key must then not be created.
    bool beforeKey(const KeyPath& key, const std::set<std::string>& fileNames) {
        if (coveringKey(created_, key)) return true;
        if (!recordedIn(key) && isLeftover(key, fileNames)) {
            if (!write("\n[-" + keyText(key) + "]\n")) return false;
            created_.push_back(key);
            return true;
        }
        const std::string top = reg::TopmostMissing(context_.platform.registry(), key.root, key.path);
        if (top.empty()) return true;
        const KeyPath created{key.root, top};
        if (!write("\n[-" + keyText(created) + "]\n")) return false;
        created_.push_back(created);
        return true;
    }

    // Before a value of the current key changes. False when the old state
    // could not be recorded: the value must then stay as it is.
    bool beforeValue(const KeyPath& key, const std::string& keyLine, bool& headerWritten, const ValueLine& line) {
        if (coveringKey(created_, key)) return true;  // the whole key goes at removal
        std::string id = recordId(key, line.name);
        if (recorded_.count(id)) return true;  // the first old state counts
        std::optional<RegValue> old = context_.platform.queryValue(key.root, key.path, line.name);
        if (!old && line.remove) return true;  // nothing changes
        std::string text = headerWritten ? "" : "\n" + keyLine + "\n";
        text += old ? formatValueLine(line.name, *old) : formatRemovedValueLine(line.name);
        if (!write(text)) return false;
        recorded_.insert(id);
        headerWritten = true;
        return true;
    }

private:
    // Whether this backup already records values of the key.
    bool recordedIn(const KeyPath& key) const {
        std::string prefix = lower(keyText(key)) + '\n';
        auto it = recorded_.lower_bound(prefix);
        return it != recorded_.end() && it->compare(0, prefix.size(), prefix) == 0;
    }

    bool isLeftover(const KeyPath& key, const std::set<std::string>& fileNames) const {
        Platform& platform = context_.platform;
        if (platform.openKey(key.root, key.path) != reg::kOk || !platform.subkeys(key.root, key.path).empty())
            return false;
        std::vector<std::string> names = platform.valueNames(key.root, key.path);
        bool namesFolder = false;
        for (const std::string& name : names) {
            if (!fileNames.count(lower(name))) return false;
            std::optional<RegValue> value = platform.queryValue(key.root, key.path, name);
            if (value && !folder_.empty() && (value->type == reg::kSz || value->type == reg::kExpandSz) &&
                installer::namesFolder(std::string(value->data.begin(), value->data.end()), folder_))
                namesFolder = true;
        }
        return namesFolder;
    }

    bool write(const std::string& text) {
        if (context_.platform.appendFile(path_, text)) return true;
        failed_ = true;
        return false;
    }

    Context& context_;
    std::string path_;
    std::string folder_;
    bool active_ = false;
    bool failed_ = false;
    std::vector<KeyPath> created_;
    std::set<std::string> recorded_;
};

struct CurrentKey {
    std::optional<KeyPath> key;
    std::string line;  // as it stood in the file, for the backup
    bool outside = false;
    bool headerWritten = false;
};

// False when the registry refused the change.
bool applyValue(Platform& platform, const KeyPath& key, bool outside, const ValueLine& line) {
    if (line.remove) {
        // Per-user data is never taken away.
        if (!outside || !platform.queryValue(key.root, key.path, line.name)) return true;
        return platform.deleteValue(key.root, key.path, line.name);
    }
    // Named per-user values that exist are the user's: only missing ones
    // are added. Default values are written everywhere.
    if (!outside && !line.name.empty() && platform.queryValue(key.root, key.path, line.name)) return true;
    return platform.setValue(key.root, key.path, line.name, line.value);
}

std::string valueName(const ValueLine& line) { return line.name.empty() ? "@" : line.name; }

}  // namespace

std::optional<KeyPath> openRegistryPath(Platform& platform, const std::string& text) {
    std::optional<KeyPath> key = parseKeyText(text);
    if (!key || !platform.createKey(key->root, key->path)) return std::nullopt;
    return key;
}

bool applyRegistryFile(Context& context, const std::string& file, const std::string* copyPath) {
    Platform& platform = context.platform;
    std::optional<std::string> text = platform.readFile(file, Limits::textFileBytes);
    std::string copy;
    std::string folder = copyPath ? parentFolder(*copyPath) : std::string();
    const std::string backupPath = folder + "\\" + kBackupName;
    Backup backup(context, backupPath, folder);
    if (copyPath) {
        // Nothing changes that could not be undone: without a backup, nothing is applied.
        bool ready = false;
        if (!platform.exists(backupPath)) {
            ready = backup.create();
        } else if (std::optional<std::string> earlier = platform.readFile(backupPath, Limits::textFileBytes)) {
            backup.resume(*earlier);
            ready = true;
        }
        if (!ready) {
            platform.writeFile(*copyPath, "");
            context.showError(text::kCantWrite, backupPath);
            return false;
        }
    }
    if (!text) {
        if (copyPath) platform.writeFile(*copyPath, "");
        context.showError(text::kCantOpen, file);
        return false;
    }
    const std::string replacement = copyPath ? placeholderText(folder) : std::string();
    const std::string windows = copyPath ? placeholderText(platform.windowsFolder()) : std::string();
    // The value names the file gives each key.
    std::map<std::string, std::set<std::string>> fileNames;
    {
        std::string key;
        for (const std::string& line : registryLines(*text)) {
            LineKind kind = lineKind(line);
            if (kind == LineKind::Key) key = lower(keyOfLine(line));
            else if (kind == LineKind::DeletedKey) key.clear();
            else if (!key.empty() && (kind == LineKind::NamedValue || kind == LineKind::DefaultValue))
                if (std::optional<ValueLine> value = parseValueLine(line)) fileNames[key].insert(lower(value->name));
        }
    }

    std::vector<std::string> lines;
    for (const std::string& rawLine : registryLines(*text)) {
        lines.push_back(fillPlaceholders(rawLine, replacement, windows));
        copy += lines.back() + "\n";
    }
    // The copy first: removal finds the keys through it, so nothing is
    // applied that it would not name.
    if (copyPath && !platform.writeFile(*copyPath, copy)) {
        context.showError(text::kCantWrite, *copyPath);
        return false;
    }

    bool ok = true;
    CurrentKey current;
    for (const std::string& line : lines) {
        switch (lineKind(line)) {
            case LineKind::Key: {
                current = CurrentKey();
                current.line = line;
                std::string keyText = keyOfLine(line);
                current.outside = outsideCurrentUser(keyText);
                std::optional<KeyPath> parsed = parseKeyText(keyText);
                if (parsed && backup.active() && current.outside &&
                    !backup.beforeKey(*parsed, fileNames[lower(keyText)]))
                    break;
                current.key = openRegistryPath(platform, keyText);
                // An unknown root is a line for someone else; a key that
                // cannot be made loses its values, and that is said.
                if (parsed && !current.key) {
                    context.showError(text::kKeyNotCreated, keyText);
                    ok = false;
                }
                break;
            }
            case LineKind::DeletedKey:
                // An installation's own file never takes away what it did not make.
                current = CurrentKey();
                break;
            case LineKind::NamedValue:
            case LineKind::DefaultValue: {
                // Values under a line that named no key belong to no key.
                if (!current.key) break;
                std::optional<ValueLine> value = parseValueLine(line);
                if (!value) break;
                if (backup.active() && current.outside &&
                    !backup.beforeValue(*current.key, current.line, current.headerWritten, *value))
                    break;
                if (!applyValue(platform, *current.key, current.outside, *value)) {
                    context.showError(text::kValueNotWritten, valueName(*value), keyText(*current.key));
                    ok = false;
                }
                break;
            }
            case LineKind::Other:
                break;
        }
    }
    if (backup.failed()) {
        context.showError(text::kCantWrite, backupPath);
        ok = false;
    }
    return ok;
}

std::vector<KeyPath> keysOfFile(const std::string& text) {
    std::vector<KeyPath> keys;
    for (const std::string& line : registryLines(text)) {
        if (lineKind(line) != LineKind::Key) continue;
        std::string keyText = keyOfLine(line);
        if (!outsideCurrentUser(keyText)) continue;
        if (std::optional<KeyPath> key = parseKeyText(keyText)) keys.push_back(*key);
    }
    return keys;
}

namespace {

// The keys a backup records as created ("[-KEY]" lines).
std::vector<KeyPath> deletedKeys(const std::string& text) {
    std::vector<KeyPath> keys;
    for (const std::string& line : registryLines(text)) {
        if (lineKind(line) != LineKind::DeletedKey) continue;
        if (std::optional<KeyPath> key = parseKeyText(keyOfLine(line))) keys.push_back(*key);
    }
    return keys;
}

}  // namespace

bool deleteRegistryKeys(Context& context, const std::string& copyPath, const std::string& backupPath) {
    Platform& platform = context.platform;
    std::optional<std::string> copy = platform.readFile(copyPath, Limits::textFileBytes);
    std::optional<std::string> backup = platform.readFile(backupPath, Limits::textFileBytes);
    if (!copy) {
        // An installation stopped before it wrote the copy changed nothing
        // yet: the backup, written before it, is missing or records no key.
        if (!backup || (keysOfFile(*backup).empty() && deletedKeys(*backup).empty())) return true;
        context.showError(text::kCantOpen, copyPath);
        return false;
    }
    // Without the backup nothing tells which keys existed before: none is deleted.
    if (!backup) {
        context.showError(text::kCantOpen, backupPath);
        return false;
    }
    const std::vector<KeyPath> created = deletedKeys(*backup);
    const std::vector<KeyPath> named = keysOfFile(*copy);
    const WrittenValues written = valuesOfFile(*copy);
    bool ok = true;
    std::vector<KeyPath> deleted;
    for (const KeyPath& key : named) {
        // The narrowest record that covers the key: a broader one (never
        // written by an installation) cannot widen what goes.
        const KeyPath* top = nullptr;
        for (const KeyPath& record : created)
            if (isUnder(key, record) && (!top || record.path.size() > top->path.size())) top = &record;
        if (!top || coveringKey(deleted, *top)) continue;
        deleted.push_back(*top);
        // A tree that now holds another program's keys or values stays; the restore names it.
        if (!mayDelete(platform, *top, named, written)) continue;
        if (!deleteKeyPath(platform, keyText(*top))) {
            context.showError(text::kKeyNotDeleted, keyText(*top));
            ok = false;
        }
    }
    return ok;
}

bool restoreRegistryFile(Context& context, const std::string& backupPath, const std::vector<KeyPath>& keys,
                         std::vector<std::string>& skipped) {
    Platform& platform = context.platform;
    std::optional<std::string> text = platform.readFile(backupPath, Limits::textFileBytes);
    if (!text) {
        context.showError(text::kCantOpen, backupPath);
        return false;
    }
    bool ok = true;
    std::optional<KeyPath> current;
    bool allowed = false;
    for (const std::string& line : registryLines(*text)) {
        switch (lineKind(line)) {
            case LineKind::Key: {
                current = parseKeyText(keyOfLine(line));
                allowed = current && isNamed(*current, keys) && outsideCurrentUser(keyOfLine(line));
                if (current && !allowed) skipped.push_back(line);
                break;
            }
            case LineKind::DeletedKey: {
                // Created keys went with deleteRegistryKeys, which said so
                // when one could not go; one still here is named.
                current.reset();
                std::optional<KeyPath> key = parseKeyText(keyOfLine(line));
                if (key && platform.openKey(key->root, key->path) != reg::kFileNotFound) skipped.push_back(line);
                break;
            }
            case LineKind::NamedValue:
            case LineKind::DefaultValue: {
                if (!current || !allowed) break;
                std::optional<ValueLine> value = parseValueLine(line);
                if (!value) break;
                // The key may have gone with a tree; it comes back for its old values.
                std::optional<RegValue> before;
                if (!value->remove) before = value->value;
                if (!platform.createKey(current->root, current->path) ||
                    !platform.putBack(current->root, current->path, value->name, before))
                    ok = false;
                break;
            }
            case LineKind::Other:
                break;
        }
    }
    return ok;
}

bool deleteKeyPath(Platform& platform, const std::string& text) {
    std::optional<KeyPath> key = parseKeyText(text);
    if (!key) return false;
    long rc = deleteKeyTree(platform, key->root, key->path);
    if (rc != reg::kOk && rc != reg::kFileNotFound) return false;
    // A deletion the registry reports and did not do is no deletion.
    return platform.openKey(key->root, key->path) == reg::kFileNotFound;
}

long deleteKeyTree(Platform& platform, Root root, const std::string& path) {
    return reg::DeleteTree(platform.registry(), root, path);
}

}  // namespace installer
