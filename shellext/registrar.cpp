/*
 * Applies a registration script to the registry and can undo it, because it first saves what the
 * script would replace in shared places. RunScript loads the records from the store, and
 * registering then takes a record for every shared item that has none before RegisterKey writes
 * the first key. Removal walks the same script and uses the records to choose between restoring,
 * deleting and leaving alone. It does not drop the records; ForgetRecords does, and must come
 * after the removals that need them. Work stops at the first failing status, with the steps before
 * it left in place.
 */
#include "shellext/registrar.h"

#include "registry/changes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace shellext {

namespace {

using reg::AtOrBelow;
using reg::Join;
using reg::SameName;

// What a record keeps: a value, a ForceRemove key's whole tree, or whether
// a plain key existed.
enum class ItemKind { Value, Tree, Key };

// One thing the script will touch in a shared place; CollectItems makes these and TakeRecord turns
// each into a record.
struct Item {
    ItemKind kind = ItemKind::Key;
    ScriptRootKey root = ScriptRootKey::ClassesRoot;
    std::string path;
    std::string value;              // for values; "" is the default value
    std::string ownDefault;         // for trees: the default the script gives
    bool hasOwnDefault = false;
};

// One saved item as read back from the store. found tells whether the item was there before
// registration: if so it is restored or left, otherwise removal may delete it. isValue is needed
// beside value, because the default value's name is the empty text.
struct Record {
    std::string name;  // its subkey of the store
    ScriptRootKey root = ScriptRootKey::ClassesRoot;
    std::string path;
    bool isValue = false;
    std::string value;
    bool found = false;
};

// The layout of a record, a numbered subkey of the store: Root and Key say where the item is,
// Value is present for value records alone, and Found is a DWORD of 1 or 0.
constexpr char kRootName[] = "Root";
constexpr char kKeyName[] = "Key";
constexpr char kValueName[] = "Value";
constexpr char kFoundName[] = "Found";
// Holds the earlier state: a value of this name for a value record, a subkey of this name for a
// tree record. Plain key records have neither.
constexpr char kSavedName[] = "Saved";

// A key of the script lies in shared territory when it is one of the shared
// places, below one, or above one (the keys that lead there exist on every
// system and must survive removal when they did before).
bool Shared(const SharedKeys& shared, ScriptRootKey root, const std::string& path) {
    // Both directions count. With the place "SOFTWARE\RegisteredApplications", the path "SOFTWARE"
    // lies above it and is shared, while "SOFTWARE\A" is neither above nor below and is not.
    for (const RegistryPlace& place : shared.places) {
        if (place.root != root) continue;
        if (AtOrBelow(path, place.path) || AtOrBelow(place.path, path)) return true;
    }
    return false;
}

void CollectItems(const SharedKeys& shared, ScriptRootKey root, const std::string& parent, const ScriptKey& entry,
                  std::vector<Item>& items) {
    const std::string path = Join(parent, entry.name);
    // A key outside the shared places gets no item and so no record; removal then treats it as
    // registration's own.
    if (!Shared(shared, root, path)) {
        for (const ScriptKey& sub : entry.subkeys) CollectItems(shared, root, path, sub, items);
        return;
    }
    if (entry.forceRemove) {
        Item tree{ItemKind::Tree, root, path, "", entry.defaultValue, entry.hasDefault};
        items.push_back(tree);
        return;  // the tree holds everything below
    }
    // Removal never deletes a noRemove key, so whether it existed need not be recorded. Its values
    // are recorded all the same.
    if (!entry.noRemove) items.push_back(Item{ItemKind::Key, root, path, "", "", false});
    if (entry.hasDefault) items.push_back(Item{ItemKind::Value, root, path, "", "", false});
    for (const ScriptValue& value : entry.values) items.push_back(Item{ItemKind::Value, root, path, value.name, "", false});
    for (const ScriptKey& sub : entry.subkeys) CollectItems(shared, root, path, sub, items);
}

std::vector<Item> CollectItems(const Script& script, const SharedKeys& shared) {
    std::vector<Item> items;
    for (const ScriptRoot& root : script.roots) {
        for (const ScriptKey& key : root.keys) CollectItems(shared, root.key, "", key, items);
    }
    return items;
}

std::optional<std::string> StringValue(Registry& registry, ScriptRootKey root, const std::string& path,
                                       const std::string& name) {
    const std::optional<RegData> data = registry.queryValue(root, path, name);
    return data ? StringOf(*data) : std::nullopt;
}

// Records that cannot be read back are no records: removal then deletes, as
// it would without any.
std::vector<Record> LoadRecords(Registry& registry, const RegistryPlace& store) {
    std::vector<Record> records;
    if (!registry.keyExists(store.root, store.path)) return records;
    for (const std::string& name : registry.subkeys(store.root, store.path)) {
        const std::string at = Join(store.path, name);
        const auto root = StringValue(registry, store.root, at, kRootName);
        const auto path = StringValue(registry, store.root, at, kKeyName);
        const auto found = registry.queryValue(store.root, at, kFoundName);
        ScriptRootKey rootKey;
        // Root, Key and Found must all be readable, which is how a half-written record is told
        // from a finished one.
        if (!root || !path || !found || !reg::RootFromShortName(*root, rootKey)) continue;
        Record record;
        record.name = name;
        record.root = rootKey;
        record.path = *path;
        // The mere presence of Value makes this a value record; an empty text there names the
        // key's default value.
        if (auto value = StringValue(registry, store.root, at, kValueName)) {
            record.isValue = true;
            record.value = *value;
        }
        record.found = *found == DwordData(1);
        records.push_back(record);
    }
    return records;
}

// With value null this finds a key or a tree record, which the store does not tell apart; the
// caller knows from forceRemove which one it expects. The pointer goes into records and is good
// until that vector changes.
const Record* FindRecord(const std::vector<Record>& records, ScriptRootKey root, const std::string& path,
                         const std::string* value) {
    for (const Record& record : records) {
        if (record.root != root || !SameName(record.path, path) || record.isValue != (value != nullptr)) continue;
        if (value && record.value != *value) continue;  // value names are exact
        return &record;
    }
    return nullptr;
}

using reg::CopyTree;
using reg::Missing;

// A tree already gone counts as deleted.
long DeleteWhole(Registry& registry, ScriptRootKey root, const std::string& path) {
    const long status = reg::DeleteTree(registry, root, path);
    return Missing(status) ? reg::kOk : status;
}

// One more than the highest number in use, not the number of records: "0001" and "0003" give
// "0004", so a gap never leads to a name already taken. A name that is not a number reads as 0 and
// does not count.
std::string NextRecordName(const std::vector<Record>& records) {
    unsigned next = 1;
    for (const Record& record : records) {
        const unsigned n = unsigned(std::strtoul(record.name.c_str(), nullptr, 10));
        if (n >= next) next = n + 1;
    }
    // Four digits are a minimum width; the longest 32-bit number has ten, which fits with its
    // terminator.
    char name[16];
    std::snprintf(name, sizeof name, "%04u", next);
    return name;
}

// Saves the present state of one item, so it must run before the script changes that item. The new
// record also joins records, from which the next call picks its number.
long TakeRecord(Registry& registry, const RegistryPlace& store, const Item& item, std::vector<Record>& records) {
    Record record;
    record.name = NextRecordName(records);
    record.root = item.root;
    record.path = item.path;
    record.isValue = item.kind == ItemKind::Value;
    record.value = item.value;
    const std::string at = Join(store.path, record.name);

    long status = registry.createKey(store.root, at);
    if (status != reg::kOk) return status;
    switch (item.kind) {
        case ItemKind::Value: {
            const std::optional<RegData> data = registry.queryValue(item.root, item.path, item.value);
            record.found = data.has_value();
            // The data is stored as it was read, type included, so that restoring does not turn
            // another kind of value into a string.
            if (data && (status = registry.setValue(store.root, at, kSavedName, *data)) != reg::kOk) return status;
            break;
        }
        case ItemKind::Tree: {
            record.found = registry.keyExists(item.root, item.path);
            // A tree that already holds exactly our default names one of our
            // own classes: an earlier registration's, not another program's.
            if (record.found && item.hasOwnDefault) {
                // With found set to false the tree is not saved, and removal deletes what the
                // script put there instead of bringing an earlier registration back.
                const auto current = StringValue(registry, item.root, item.path, "");
                if (current && SameName(*current, item.ownDefault)) record.found = false;
            }
            if (record.found &&
                (status = CopyTree(registry, item.root, item.path, store.root, Join(at, kSavedName))) != reg::kOk)
                return status;
            break;
        }
        case ItemKind::Key: record.found = registry.keyExists(item.root, item.path); break;
    }
    // The fields that make it a record come last: a record cut short by a
    // failure is skipped when read back.
    if ((status = registry.setValue(store.root, at, kRootName, StringData(reg::ShortRootName(item.root)))) != reg::kOk ||
        (status = registry.setValue(store.root, at, kKeyName, StringData(item.path))) != reg::kOk)
        return status;
    // Written before Found: if Value were last and failed, the record would read back as complete
    // but as one of a key.
    if (record.isValue && (status = registry.setValue(store.root, at, kValueName, StringData(item.value))) != reg::kOk)
        return status;
    if ((status = registry.setValue(store.root, at, kFoundName, DwordData(record.found ? 1 : 0))) != reg::kOk)
        return status;
    records.push_back(record);
    return reg::kOk;
}

constexpr char kMadeName[] = "Made";

// The keys above the records that are missing now (the company's and the
// product's), so that forgetting the records takes only those along.
long MakeStore(Registry& registry, const RegistryPlace& store) {
    // A store that exists keeps its first count in Made. Counting again would find nothing
    // missing, and ForgetRecords would then leave the keys above behind.
    if (registry.keyExists(store.root, store.path)) return reg::kOk;
    // The levels above the store that its creation makes; the root's first
    // level (SOFTWARE) is never counted.
    auto levels = [](const std::string& path) { return path.empty() ? 0 : 1 + std::count(path.begin(), path.end(), '\\'); };
    // Must be asked before createKey makes those levels.
    const std::string top = reg::TopmostMissing(registry, store.root, store.path);
    // For the store "SOFTWARE\A\B\R", of 4 levels, with "SOFTWARE\A" the topmost missing, this is
    // 4 - 2 = 2: A and B. If just the store's own key is missing it is 4 - 4 = 0. The minimum of 2
    // leaves SOFTWARE out even when it is missing itself.
    const long above = top.empty() ? 0 : levels(store.path) - std::max<long>(levels(top), 2);
    const uint32_t made = above > 0 ? uint32_t(above) : 0;
    const long status = registry.createKey(store.root, store.path);
    return status != reg::kOk ? status : registry.setValue(store.root, store.path, kMadeName, DwordData(made));
}

long TakeRecords(Registry& registry, const Script& script, const SharedKeys& shared, std::vector<Record>& records) {
    const long made = MakeStore(registry, shared.records);
    if (made != reg::kOk) return made;
    for (const Item& item : CollectItems(script, shared)) {
        const std::string* value = item.kind == ItemKind::Value ? &item.value : nullptr;
        // The first record of an item stays. On a second registration the registry holds the
        // script's own values, and recording those would lose what was there before the first.
        if (FindRecord(records, item.root, item.path, value)) continue;
        const long status = TakeRecord(registry, shared.records, item, records);
        if (status != reg::kOk) return status;
    }
    return reg::kOk;
}

// A DWORD takes its data from number, strings and binary values from data; None has a type but no
// bytes.
RegData ValueData(const ScriptValue& value) {
    switch (value.type) {
        case ScriptValueType::Dword: return DwordData(value.number);
        case ScriptValueType::Binary: return RegData{reg::kBinary, std::vector<uint8_t>(value.data.begin(), value.data.end())};
        case ScriptValueType::None: return RegData{reg::kNone, {}};
        case ScriptValueType::String: break;
    }
    return StringData(value.data);
}

// Writes a key before its subkeys and returns at the first failure; nothing already written is
// rolled back.
long RegisterKey(Registry& registry, ScriptRootKey root, const std::string& parent, const ScriptKey& entry) {
    const std::string path = Join(parent, entry.name);
    long status;
    // Deletes whatever is below the key, including things the script does not name. In a shared
    // place this relies on TakeRecords having saved the tree already.
    if (entry.forceRemove && (status = DeleteWhole(registry, root, path)) != reg::kOk) return status;
    if ((status = registry.createKey(root, path)) != reg::kOk) return status;
    if (entry.hasDefault && (status = registry.setValue(root, path, "", StringData(entry.defaultValue))) != reg::kOk)
        return status;
    for (const ScriptValue& value : entry.values) {
        if ((status = registry.setValue(root, path, value.name, ValueData(value))) != reg::kOk) return status;
    }
    for (const ScriptKey& sub : entry.subkeys) {
        if ((status = RegisterKey(registry, root, path, sub)) != reg::kOk) return status;
    }
    return reg::kOk;
}


// Undoes a script with the help of the records. It keeps references to the registry and the shared
// keys, so both must outlive it, while the records are its own copy.
class Removal {
public:
    Removal(Registry& registry, const SharedKeys& shared, std::vector<Record> records)
        : registry_(registry), shared_(shared), records_(std::move(records)) {}

    // Works from the inside out: values, then subkeys, then the key itself. The test for an empty
    // key depends on this order, since the script's own subkeys must be gone by then.
    long Key(ScriptRootKey root, const std::string& parent, const ScriptKey& entry) {
        const std::string path = Join(parent, entry.name);
        if (entry.forceRemove) {
            const Record* tree = FindRecord(records_, root, path, nullptr);
            // A tree that was there before is restored whole, so its subkeys are not visited.
            // Without such a record a forceRemove key is taken apart like a plain one, and foreign
            // content in it survives.
            if (tree && tree->found) return PutBackTree(root, path, *tree);
        }
        if (!registry_.keyExists(root, path)) return reg::kOk;

        long status;
        if (entry.hasDefault && (status = Value(root, path, "", false)) != reg::kOk) return status;
        for (const ScriptValue& value : entry.values) {
            if ((status = Value(root, path, value.name, true)) != reg::kOk) return status;
        }
        for (const ScriptKey& sub : entry.subkeys) {
            if ((status = Key(root, path, sub)) != reg::kOk) return status;
        }
        // A key that gained subkeys or named values the script does not know
        // stays: they belong to someone else (a shared file association key).
        if (entry.noRemove || !registry_.subkeys(root, path).empty()) return reg::kOk;
        // A default value, whose name is empty, does not keep the key: it is deleted along with
        // it.
        for (const std::string& name : registry_.valueNames(root, path)) {
            if (!name.empty()) return reg::kOk;
        }
        // A key that existed before registration stays even if it is empty now.
        const Record* key = FindRecord(records_, root, path, nullptr);
        if (key && key->found) return reg::kOk;
        status = registry_.deleteKey(root, path);
        return Missing(status) ? reg::kOk : status;
    }

private:
    // A value with a record goes back to what the record holds; a "val"
    // value without one is deleted; a default value without one goes with
    // its key.
    long Value(ScriptRootKey root, const std::string& path, const std::string& name, bool named) {
        const Record* record = FindRecord(records_, root, path, &name);
        if (!record && !named) return reg::kOk;
        std::optional<RegData> saved;
        // For a record with found false, saved stays empty, which tells PutBack that there was no
        // such value before.
        if (record && record->found)
            saved = registry_.queryValue(shared_.records.root, Join(shared_.records.path, record->name), kSavedName);
        return reg::PutBack(registry_, root, path, name, saved);
    }

    long PutBackTree(ScriptRootKey root, const std::string& path, const Record& record) {
        const std::string saved = Join(Join(shared_.records.path, record.name), kSavedName);
        // Checked before the present tree is deleted; otherwise a lost copy would leave neither
        // the old tree nor the new one.
        if (!registry_.keyExists(shared_.records.root, saved)) return reg::kFileNotFound;
        const long status = DeleteWhole(registry_, root, path);
        if (status != reg::kOk) return status;
        // The copy in the store remains, so removal can be repeated if this step fails partway.
        return CopyTree(registry_, shared_.records.root, saved, root, path);
    }

    Registry& registry_;
    const SharedKeys& shared_;
    std::vector<Record> records_;
};

}  // namespace

// The places for which RunScript takes records when it is given these keys. Keys of the script
// that are neither at, below nor above them are handled without a record.
SharedKeys DllSharedKeys(const RegistryPlace& records) {
    return SharedKeys{{
                          {ScriptRootKey::ClassesRoot, ".nef"},
                          {ScriptRootKey::ClassesRoot, "SystemFileAssociations\\.nef"},
                          {ScriptRootKey::LocalMachine,
                           "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\PropertySystem\\PropertyHandlers\\.nef"},
                      },
                      records};
}

// On 64-bit Windows CLSID and Interface under HKEY_CLASSES_ROOT exist separately for 32-bit and
// 64-bit programs, while keys such as .nef are common to both. This keeps those two from that root
// and everything from the other roots; a root left without keys is dropped.
Script OwnViewPart(const Script& script) {
    Script own;
    for (const ScriptRoot& root : script.roots) {
        ScriptRoot kept{root.name, root.key, {}};
        for (const ScriptKey& key : root.keys) {
            if (root.key != ScriptRootKey::ClassesRoot || SameName(key.name, "CLSID") || SameName(key.name, "Interface"))
                kept.keys.push_back(key);
        }
        if (!kept.keys.empty()) own.roots.push_back(kept);
    }
    return own;
}

// The records are read anew on each run, so registering and removing can happen in different
// processes. Removal needs the same script and shared keys that registration had, as it looks
// records up by the paths the script yields.
long RunScript(Registry& registry, const Script& script, const SharedKeys& shared, ScriptAction action) {
    std::vector<Record> records = LoadRecords(registry, shared.records);
    if (action == ScriptAction::Register) {
        // Nothing is written over that has not been kept first.
        long status = TakeRecords(registry, script, shared, records);
        if (status != reg::kOk) return status;
        for (const ScriptRoot& root : script.roots) {
            for (const ScriptKey& key : root.keys) {
                if ((status = RegisterKey(registry, root.key, "", key)) != reg::kOk) return status;
            }
        }
        return reg::kOk;
    }
    Removal removal(registry, shared, std::move(records));
    for (const ScriptRoot& root : script.roots) {
        for (const ScriptKey& key : root.keys) {
            const long status = removal.Key(root.key, "", key);
            if (status != reg::kOk) return status;
        }
    }
    return reg::kOk;
}

// Call this after removal: without records, removal deletes values and keys that it would
// otherwise restore or leave.
long ForgetRecords(Registry& registry, const RegistryPlace& records) {
    // Read before the store is deleted, since the count lies in it. Without a count of the
    // expected size nothing above the store is touched.
    uint32_t made = 0;
    if (const auto data = registry.queryValue(records.root, records.path, kMadeName); data && data->bytes.size() == 4)
        made = data->bytes[0];
    long status = DeleteWhole(registry, records.root, records.path);
    if (status != reg::kOk) return status;
    // The keys above that registration made go too, while nothing else
    // has come into them (an installer's key of the company stays).
    std::string path = records.path;
    // With the store "SOFTWARE\A\B\R" and a count of 2, the first pass tries "SOFTWARE\A\B", the
    // second "SOFTWARE\A", and SOFTWARE is not reached.
    for (uint32_t level = 0; level < made; ++level) {
        const size_t cut = path.rfind('\\');
        if (cut == std::string::npos) break;
        path.resize(cut);
        // A level already gone still uses up its turn, so the climb does not go higher than the
        // count allows.
        if (!registry.keyExists(records.root, path)) continue;
        // Unlike in Removal, a default value is enough to keep the key here. Once one level stays,
        // those above it cannot be empty, so the climb ends.
        if (!registry.subkeys(records.root, path).empty() || !registry.valueNames(records.root, path).empty()) break;
        if ((status = registry.deleteKey(records.root, path)) != reg::kOk && !Missing(status)) return status;
    }
    return reg::kOk;
}

// Reads a text that RecordString put on the store's key itself. LoadRecords looks at subkeys alone
// and does not see it.
std::optional<std::string> RecordedString(Registry& registry, const RegistryPlace& records, const std::string& name) {
    return StringValue(registry, records.root, records.path, name);
}

// Makes the store when it is missing, so a text can be recorded before any script has run; the
// count of levels made is then taken here. The name must not be "Made", which holds that count.
long RecordString(Registry& registry, const RegistryPlace& records, const std::string& name, const std::string& text) {
    const long status = MakeStore(registry, records);
    return status != reg::kOk ? status : registry.setValue(records.root, records.path, name, StringData(text));
}

}  // namespace shellext
