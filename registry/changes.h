// The steps that record what a change touches and put it back, shared by
// the registrar's records (kept in the registry) and the installer's backup
// (kept in restore.reg): which levels of a key a creation makes, a tree
// copied or deleted whole, a value put back as it was.
#pragma once
#include <optional>
#include <string>

#include "registry/registry.h"

namespace reg {

// The topmost level of path that does not exist ("HKLM\A\B" for A\B\C
// when A exists and B does not), path itself when only it is missing, ""
// when it exists. Creating path makes this level and everything below it.
std::string TopmostMissing(Registry& registry, Root root, const std::string& path);

// Every value and subkey of from, below to (created as needed).
long CopyTree(Registry& registry, Root fromRoot, const std::string& from, Root toRoot, const std::string& to);

// Deletes a key and its whole tree, children first. kFileNotFound when the
// key does not exist, the first failure otherwise; a subkey reported
// deleted that is still there is kAccessDenied (it would be found again
// forever).
long DeleteTree(Registry& registry, Root root, const std::string& path);

// A value back as it was: set to what it held, or deleted when it was not
// there (a value already missing is left alone).
long PutBack(Registry& registry, Root root, const std::string& path, const std::string& name,
             const std::optional<Value>& before);

}  // namespace reg
