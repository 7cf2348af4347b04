#include "installer/registry.h"

#include <set>
#include <vector>

#include "installer/limits.h"
#include "installer/messages.h"
#include "installer/paths.h"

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

// The backup being written while an installation applies its file.
class Backup {
public:
    Backup(Context& context, std::string path) : context_(context), path_(std::move(path)) {}

    bool create() { return active_ = context_.platform.writeFile(path_, "REGEDIT4\n"); }
    bool active() const { return active_; }
    bool failed() const { return failed_; }

    // Before a key line outside HKEY_CURRENT_USER is opened: records the
    // topmost level the opening will create.
    void beforeKey(const KeyPath& key) {
        if (coveringKey(created_, key)) return;
        std::string prefix;
        size_t start = 0;
        while (start <= key.path.size()) {
            size_t slash = key.path.find('\\', start);
            if (slash == std::string::npos) slash = key.path.size();
            prefix = key.path.substr(0, slash);
            if (context_.platform.openKey(key.root, prefix) == kErrorFileNotFound) {
                KeyPath top{key.root, prefix};
                if (write("\n[-" + keyText(top) + "]\n")) created_.push_back(top);
                return;
            }
            start = slash + 1;
        }
    }

    // Before a value of the current key changes. False when the old state
    // could not be recorded: the value must then stay as it is.
    bool beforeValue(const KeyPath& key, const std::string& keyLine, bool& headerWritten, const ValueLine& line) {
        if (coveringKey(created_, key)) return true;  // the whole key goes at removal
        std::string id = lower(keyText(key)) + '\n' + lower(line.name);
        if (recorded_.count(id)) return true;  // the first old state counts
        std::optional<RegValue> old = context_.platform.queryValue(key.root, key.path, line.name);
        if (!old && line.remove) return true;  // nothing changes
        recorded_.insert(id);
        std::string text = headerWritten ? "" : "\n" + keyLine + "\n";
        text += old ? formatValueLine(line.name, *old) : formatRemovedValueLine(line.name);
        if (!write(text)) return false;
        headerWritten = true;
        return true;
    }

private:
    bool write(const std::string& text) {
        if (context_.platform.appendFile(path_, text)) return true;
        failed_ = true;
        return false;
    }

    Context& context_;
    std::string path_;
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

void applyValue(Platform& platform, const KeyPath& key, bool outside, const ValueLine& line) {
    if (line.remove) {
        // Per-user data is never taken away.
        if (outside) platform.deleteValue(key.root, key.path, line.name);
        return;
    }
    // Named per-user values that exist are the user's: only missing ones
    // are added. Default values are written everywhere.
    if (!outside && !line.name.empty() && platform.queryValue(key.root, key.path, line.name)) return;
    platform.setValue(key.root, key.path, line.name, line.value);
}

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
    Backup backup(context, folder + "\\" + kBackupName);
    // Nothing changes that could not be undone: without a backup, nothing is applied.
    if (copyPath && !platform.exists(folder + "\\" + kBackupName) && !backup.create()) {
        platform.writeFile(*copyPath, "");
        context.showError(text::kCantWrite, folder + "\\" + kBackupName);
        return false;
    }
    if (!text) {
        if (copyPath) platform.writeFile(*copyPath, "");
        context.showError(text::kCantOpen, file);
        return false;
    }
    const std::string replacement = copyPath ? placeholderText(folder) : std::string();

    CurrentKey current;
    for (const std::string& rawLine : registryLines(*text)) {
        std::string line = replacePlaceholder(rawLine, replacement);
        if (copyPath) copy += line + "\n";
        switch (lineKind(line)) {
            case LineKind::Key: {
                current = CurrentKey();
                current.line = line;
                std::string keyText = keyOfLine(line);
                current.outside = outsideCurrentUser(keyText);
                std::optional<KeyPath> parsed = parseKeyText(keyText);
                if (parsed && backup.active() && current.outside) backup.beforeKey(*parsed);
                current.key = openRegistryPath(platform, keyText);
                break;
            }
            case LineKind::DeletedKey: {
                // Only a backup deletes keys: an installation's own file
                // never takes away what it did not make.
                current = CurrentKey();
                std::string keyText = keyOfLine(line);
                if (!copyPath && outsideCurrentUser(keyText)) deleteKeyPath(platform, keyText);
                break;
            }
            case LineKind::NamedValue:
            case LineKind::DefaultValue: {
                // Values under a line that named no key belong to no key.
                if (!current.key) break;
                std::optional<ValueLine> value = parseValueLine(line);
                if (!value) break;
                if (backup.active() && current.outside &&
                    !backup.beforeValue(*current.key, current.line, current.headerWritten, *value))
                    break;
                applyValue(platform, *current.key, current.outside, *value);
                break;
            }
            case LineKind::Other:
                break;
        }
    }
    bool ok = true;
    if (backup.failed()) {
        context.showError(text::kCantWrite, folder + "\\" + kBackupName);
        ok = false;
    }
    if (copyPath && !platform.writeFile(*copyPath, copy)) {
        context.showError(text::kCantWrite, *copyPath);
        ok = false;
    }
    return ok;
}

bool deleteRegistryKeys(Context& context, const std::string& copyPath, const std::string& backupPath) {
    Platform& platform = context.platform;
    std::optional<std::string> copy = platform.readFile(copyPath, Limits::textFileBytes);
    if (!copy) {
        context.showError(text::kCantOpen, copyPath);
        return false;
    }
    // Without the backup nothing tells which keys existed before: none is deleted.
    std::optional<std::string> backup = platform.readFile(backupPath, Limits::textFileBytes);
    if (!backup) {
        context.showError(text::kCantOpen, backupPath);
        return false;
    }
    std::vector<KeyPath> created;
    for (const std::string& line : registryLines(*backup)) {
        if (lineKind(line) != LineKind::DeletedKey) continue;
        std::optional<KeyPath> key = parseKeyText(keyOfLine(line));
        if (key) created.push_back(*key);
    }
    bool ok = true;
    std::vector<KeyPath> deleted;
    for (const std::string& line : registryLines(*copy)) {
        if (lineKind(line) != LineKind::Key) continue;
        std::string text = keyOfLine(line);
        if (!outsideCurrentUser(text)) continue;
        std::optional<KeyPath> key = parseKeyText(text);
        const KeyPath* top = key ? coveringKey(created, *key) : nullptr;
        if (!top || coveringKey(deleted, *top)) continue;
        if (!deleteKeyPath(platform, keyText(*top))) ok = false;
        deleted.push_back(*top);
    }
    return ok;
}

bool deleteKeyPath(Platform& platform, const std::string& text) {
    std::optional<KeyPath> key = parseKeyText(text);
    if (!key) return false;
    long rc = deleteKeyTree(platform, key->root, key->path);
    return rc == kErrorSuccess || rc == kErrorFileNotFound;
}

long deleteKeyTree(Platform& platform, Root root, const std::string& path) {
    long rc = platform.openKey(root, path);
    if (rc != kErrorSuccess) return rc;
    std::string child;
    while ((rc = platform.firstSubkey(root, path, child)) == kErrorSuccess) {
        rc = deleteKeyTree(platform, root, path + "\\" + child);
        if (rc != kErrorSuccess) return rc;
    }
    if (rc != kErrorNoMoreItems) return rc;
    return platform.deleteKey(root, path);
}

}  // namespace installer
