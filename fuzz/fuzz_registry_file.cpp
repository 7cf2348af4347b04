// The installer's registry file reader, applied to a registry that already
// holds keys and values of the names the text uses, so that the backup of
// what it overwrites runs: after the installation every value the text
// gives a key outside HKEY_CURRENT_USER is there and per-user values that
// existed stay; after the removal the registry is as before, apart from the
// per-user keys. The same again with one change of a file or the registry
// failing: whatever was applied is undone, since nothing is applied without
// its record. Every value the backup writes reads back exactly.
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>

#include "installer/regfile.h"
#include "installer/registry.h"
#include "memory_platform.h"

using namespace installer;

namespace {

const std::string kFolder = "C:\\Program Files\\b\\P";
const std::string kCopy = kFolder + "\\install.reg";
const std::string kBackupPath = kFolder + "\\restore.reg";

std::string lower(std::string text) {
    for (char& c : text) c = char(tolower(static_cast<unsigned char>(c)));
    return text;
}

// Keys the text names, half of them made beforehand with a value of each
// name the text gives them (another program's), plus a fixed shared key.
void seed(testing::MemoryPlatform& platform, const std::vector<std::string>& lines) {
    platform.createKey(Root::ClassesRoot, "existing\\child");
    platform.setValue(Root::ClassesRoot, "existing", "v", {reg::kBinary, {1, 2, 3}});
    std::optional<KeyPath> key;
    size_t n = 0;
    for (const std::string& line : lines) {
        LineKind kind = lineKind(line);
        if (kind == LineKind::Key) {
            key = parseKeyText(keyOfLine(line));
            if (key && n++ % 2 && !platform.createKey(key->root, key->path)) key.reset();
            else if (key && !platform.hasKey(key->root, key->path)) key.reset();
        } else if (kind == LineKind::DeletedKey) {
            key.reset();
        } else if (key && (kind == LineKind::NamedValue || kind == LineKind::DefaultValue)) {
            if (std::optional<ValueLine> value = parseValueLine(line))
                platform.setValue(key->root, key->path, value->name, {reg::kDword, {7, 0, 0, 0}});
        }
    }
}

bool sameOutsideCurrentUser(testing::MemoryPlatform& platform, const decltype(platform.keys)& before) {
    auto now = platform.keys;
    for (auto it = now.begin(); it != now.end();) it = it->first.first == Root::CurrentUser ? now.erase(it) : std::next(it);
    size_t outside = 0;
    for (const auto& [id, key] : before) {
        if (id.first == Root::CurrentUser) continue;
        ++outside;
        auto found = now.find(id);
        if (found == now.end() || found->second.values.size() != key.values.size()) return false;
        for (const auto& [name, value] : key.values) {
            auto v = found->second.values.find(name);
            if (v == found->second.values.end() || !(v->second.second == value.second)) return false;
        }
    }
    return now.size() == outside;
}

// A registry seeded for the text, with the text as the setup folder's file.
struct Run {
    testing::MemoryPlatform platform;
    Context context{platform};
    std::remove_reference_t<decltype(platform.keys)> before;

    Run(const std::string& text, const std::vector<std::string>& lines) {
        platform.addFolder(kFolder);
        platform.addFile("C:\\setup\\install.reg", text);
        seed(platform, lines);
        before = platform.keys;
        platform.changes = 0;
    }
    bool apply() { return applyRegistryFile(context, "C:\\setup\\install.reg", &kCopy); }
};

void remove(Context& context, testing::MemoryPlatform& platform) {
    std::vector<KeyPath> keys = keysOfFile(platform.file(kCopy));
    deleteRegistryKeys(context, kCopy, kBackupPath);
    std::vector<std::string> skipped;
    restoreRegistryFile(context, kBackupPath, keys, skipped);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines = registryLines(text);
    for (const std::string& line : lines) {
        std::optional<ValueLine> value = parseValueLine(line);
        if (!value || value->remove) continue;
        std::optional<ValueLine> back = parseValueLine(registryLines(formatValueLine(value->name, value->value))[0]);
        if (!back || back->name != value->name || !(back->value == value->value)) __builtin_trap();
    }

    // A clean run: what the text gives is there, then all of it is undone.
    {
        Run run(text, lines);
        testing::MemoryPlatform& platform = run.platform;
        bool ok = run.apply();
        // The last word of the text on each value outside HKEY_CURRENT_USER,
        // and the per-user values that existed.
        std::map<std::pair<std::string, std::string>, std::optional<RegValue>> expected;
        std::optional<KeyPath> key;
        for (const std::string& line : lines) {
            std::string filled =
                fillPlaceholders(line, placeholderText(kFolder), placeholderText(platform.windowsFolder()));
            LineKind kind = lineKind(filled);
            if (kind == LineKind::Key) key = parseKeyText(keyOfLine(filled));
            else if (kind == LineKind::DeletedKey) key.reset();
            else if (key && key->root != Root::CurrentUser &&
                     (kind == LineKind::NamedValue || kind == LineKind::DefaultValue)) {
                if (std::optional<ValueLine> value = parseValueLine(filled))
                    expected[{std::to_string(int(key->root)) + lower(key->path), lower(value->name)}] =
                        value->remove ? std::nullopt : std::optional<RegValue>(value->value);
            }
        }
        if (ok) {
            for (const auto& [id, value] : expected) {
                for (const auto& [keyId, k] : platform.keys) {
                    if (std::to_string(int(keyId.first)) + keyId.second != id.first) continue;
                    std::optional<RegValue> now = platform.queryValue(keyId.first, keyId.second, id.second);
                    if (now.has_value() != value.has_value() || (now && !(*now == storedForm(*value)))) __builtin_trap();
                }
            }
        }
        for (const auto& [id, k] : run.before) {
            if (id.first != Root::CurrentUser) continue;
            for (const auto& [name, value] : k.values) {
                if (name.empty()) continue;  // default values are the installer's to write
                std::optional<reg::Value> now = platform.registry().queryValue(id.first, id.second, name);
                if (!now || !(*now == value.second)) __builtin_trap();
            }
        }
        remove(run.context, platform);
        if (!sameOutsideCurrentUser(platform, run.before)) __builtin_trap();
    }

    // One change failing, chosen by the text: nothing stays applied without its record.
    for (long failing : {long(size % 7), long(size % 13 + 7)}) {
        Run run(text, lines);
        run.platform.failingChanges = {failing};
        run.apply();
        run.platform.failingChanges.clear();
        remove(run.context, run.platform);
        if (!sameOutsideCurrentUser(run.platform, run.before)) __builtin_trap();
    }
    return 0;
}
