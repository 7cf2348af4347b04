// Registry files applied with the installation folder filled in, the backup
// "restore.reg" of what they change, and the deletion of keys at removal.
//
// The backup records, before anything changes, everything needed to undo a
// registry file outside HKEY_CURRENT_USER: keys the file creates ("[-KEY]",
// their topmost new level), values it overwrites (with their type and
// bytes) and values it adds to keys that already existed ("name"=-).
// Applying the backup puts all of it back; keys that existed before keep
// their other values and subkeys.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "installer/regfile.h"
#include "installer/context.h"

namespace installer {

constexpr const char kBackupName[] = "restore.reg";

// Creates or opens the key a key text names; none for an unknown root or a
// key that cannot be created.
std::optional<KeyPath> openRegistryPath(Platform& platform, const std::string& keyText);

// Applies a registry file. With a copy path the file's lines, placeholder
// filled in, are written there, and "restore.reg" beside it is created, or,
// when an earlier installation into the folder made it, added to: what it
// already records keeps the state before the first installation, and what
// this file changes beyond that is recorded too. Without a copy path
// nothing is backed up. A value is never changed without its record.
// False, after an error box, when the file cannot be read, the copy or
// backup cannot be written, or a value cannot be written.
bool applyRegistryFile(Context& context, const std::string& file, const std::string* copyPath);

// The keys a registry file names on its key lines, outside HKEY_CURRENT_USER.
std::vector<KeyPath> keysOfFile(const std::string& text);

// Deletes the keys of an installed copy that the installation created, as
// its backup records them; HKEY_CURRENT_USER keys stay, and so does a
// created key whose tree now holds keys the copy does not name (another
// program's). False, after an error box, when either file cannot be read or
// a key stays although it should go.
bool deleteRegistryKeys(Context& context, const std::string& copyPath, const std::string& backupPath);

// Puts a backup back, for the keys it may touch only: values of the keys
// the installed copy names (`keys`) and of the product's own keys. Every
// other line that would change something, and a created key still there
// that deleteRegistryKeys may not delete, is left alone and added to
// `skipped`. False, after an error box
// where the reason is one, when the backup cannot be read or a value or key
// cannot be written back or deleted.
bool restoreRegistryFile(Context& context, const std::string& backupPath, const std::vector<KeyPath>& keys,
                         std::vector<std::string>& skipped);

// Deletes a key and its whole tree; a key that is already gone counts, one
// that is still there afterwards does not.
bool deleteKeyPath(Platform& platform, const std::string& keyText);
// Returns the Win32 code of the first failure (reg::kFileNotFound when the
// key does not exist), reg::kOk once the tree is gone.
long deleteKeyTree(Platform& platform, Root root, const std::string& path);

}  // namespace installer
