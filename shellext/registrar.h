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

#include "registry/registry.h"
#include "shellext/regscript.h"

namespace shellext {

// The registry room's value and place, by the names the registrar's
// callers know them.
using reg::Registry;
using RegData = reg::Value;
using RegistryPlace = reg::Key;
using reg::MachineClasses;
using reg::StringOf;
inline RegData StringData(const std::string& utf8) { return reg::StringValue(utf8); }
inline RegData DwordData(uint32_t word) { return reg::DwordValue(word); }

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
