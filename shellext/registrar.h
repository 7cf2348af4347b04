// Writing and removing what a registration script describes, over a small
// registry interface, so that the rules are tested without Windows.
//
// Registering creates every key that is missing and sets the default values
// and "val" values the script gives; a ForceRemove key is first deleted with
// all its subkeys. Removing works children first: values named by "val" are
// deleted, then a key is deleted when it is not NoRemove and has neither
// subkeys nor named values left; keys that are already missing are skipped.
//
// Some keys are shared with other programs (the file type's handlers, its
// details lists, its property handler). Before registering touches anything
// there for the first time, it keeps what was there in a record under the
// product's own key: each value with its type and bytes, each ForceRemove
// key as a copy of its whole tree, each other key by whether it existed.
// Removing then puts back what was there instead of deleting it, deletes
// only what registering created, and ForgetRecords ends it all.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shellext/regscript.h"

namespace shellext {

// Win32 error codes the registrar looks at.
enum : long {
    kRegOk = 0,
    kRegFileNotFound = 2,
    kRegPathNotFound = 3,
};

// Registry value types, with the registry's own numbers.
enum : uint32_t { kRegTypeSz = 1, kRegTypeBinary = 3, kRegTypeDword = 4 };

// A value as the registry stores it: strings in UTF-16LE with their zero.
struct RegData {
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
    bool operator==(const RegData& other) const { return type == other.type && bytes == other.bytes; }
};

RegData StringData(const std::string& utf8);
RegData DwordData(uint32_t word);
// The text of a REG_SZ value up to its first zero; none for other types or
// text that is not UTF-16.
std::optional<std::string> StringOf(const RegData& data);

// What the registrar needs of the registry. Paths are relative to their
// root, with backslashes; names and paths are UTF-8; "" names a key's
// default value. Results are Win32 error codes.
class Registry {
public:
    virtual ~Registry() = default;
    virtual bool keyExists(ScriptRootKey root, const std::string& path) = 0;
    virtual long createKey(ScriptRootKey root, const std::string& path) = 0;  // every missing level
    virtual long deleteTree(ScriptRootKey root, const std::string& path) = 0;  // a missing key is success
    virtual long deleteKey(ScriptRootKey root, const std::string& path) = 0;  // fails when it has subkeys
    virtual std::optional<RegData> queryValue(ScriptRootKey root, const std::string& path, const std::string& name) = 0;
    virtual long setValue(ScriptRootKey root, const std::string& path, const std::string& name, const RegData& data) = 0;
    virtual long deleteValue(ScriptRootKey root, const std::string& path, const std::string& name) = 0;
    virtual std::vector<std::string> subkeys(ScriptRootKey root, const std::string& path) = 0;
    virtual std::vector<std::string> valueNames(ScriptRootKey root, const std::string& path) = 0;
};

struct RegistryPlace {
    ScriptRootKey root = ScriptRootKey::ClassesRoot;
    std::string path;
};

// The registry as a per-machine registration writes, records and restores
// it: every key named under HKEY_CLASSES_ROOT is taken as the same key of
// HKEY_LOCAL_MACHINE\Software\Classes. HKEY_CLASSES_ROOT is a merged view;
// a write there to a key the installing user has under
// HKEY_CURRENT_USER\Software\Classes lands in the user's copy, so other
// users would get no handlers and the user's key would keep hiding them.
// The other roots pass through.
class MachineClasses : public Registry {
public:
    explicit MachineClasses(std::shared_ptr<Registry> under) : under_(std::move(under)) {}

    // Where root and path are written: HKLM\Software\Classes\path for HKCR.
    static RegistryPlace Place(ScriptRootKey root, const std::string& path);

    bool keyExists(ScriptRootKey root, const std::string& path) override;
    long createKey(ScriptRootKey root, const std::string& path) override;
    long deleteTree(ScriptRootKey root, const std::string& path) override;
    long deleteKey(ScriptRootKey root, const std::string& path) override;
    std::optional<RegData> queryValue(ScriptRootKey root, const std::string& path, const std::string& name) override;
    long setValue(ScriptRootKey root, const std::string& path, const std::string& name, const RegData& data) override;
    long deleteValue(ScriptRootKey root, const std::string& path, const std::string& name) override;
    std::vector<std::string> subkeys(ScriptRootKey root, const std::string& path) override;
    std::vector<std::string> valueNames(ScriptRootKey root, const std::string& path) override;

private:
    std::shared_ptr<Registry> under_;
};

// Which keys other programs share, and where the records are kept.
struct SharedKeys {
    std::vector<RegistryPlace> places;  // each with everything below it
    RegistryPlace records;
};

enum class ScriptAction { Register, Unregister };

// Keys the DLL's script shares: .nef, its details lists, its property handler.
SharedKeys DllSharedKeys(const RegistryPlace& records);

// 64-bit Windows gives 32-bit programs views of their own of the CLSID and
// Interface trees (and of HKLM\Software); the rest of HKEY_CLASSES_ROOT (the
// file type, its handlers and verbs, its details lists, program
// identifiers) both views share. The 64-bit registration owns what they
// share; a registration in the 32-bit view writes and removes only this
// part of its script, so neither takes the other's values for what was
// there, and each removal leaves the other's keys whole.
Script OwnViewPart(const Script& script);

// Registering runs the script once per class, so records already taken
// are never taken again: the first registration's view of the system holds.
long RunScript(Registry& registry, const Script& script, const SharedKeys& shared, ScriptAction action);

// After the last removal: the records, and the keys above them that
// registration made when they are empty again.
long ForgetRecords(Registry& registry, const RegistryPlace& records);

// A value of the record store's own key (the registrar keeps its records in
// subkeys), for facts registration wants back at removal.
std::optional<std::string> RecordedString(Registry& registry, const RegistryPlace& records, const std::string& name);
long RecordString(Registry& registry, const RegistryPlace& records, const std::string& name, const std::string& text);

}  // namespace shellext
