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

#include "installer/regfile.h"
#include "installer/context.h"

namespace installer {

constexpr const char kBackupName[] = "restore.reg";

// Creates or opens the key a key text names; none for an unknown root or a
// key that cannot be created.
std::optional<KeyPath> openRegistryPath(Platform& platform, const std::string& keyText);

// Applies a registry file. With a copy path the file's lines, placeholder
// filled in, are written there, and "restore.reg" beside it is created
// (unless it exists: then it keeps the state before the first installation
// and nothing is backed up). Without one the file is a backup being put
// back: its deleted keys are deleted. False, after an error box, when the
// file cannot be read or the copy or backup cannot be written.
bool applyRegistryFile(Context& context, const std::string& file, const std::string* copyPath);

// Deletes the keys of an installed copy that the installation created, as
// its backup records them; HKEY_CURRENT_USER keys stay. False, after an
// error box, when either file cannot be read, or when a deletion failed.
bool deleteRegistryKeys(Context& context, const std::string& copyPath, const std::string& backupPath);

// Deletes a key and its whole tree; a key that is already gone counts.
bool deleteKeyPath(Platform& platform, const std::string& keyText);
// Returns the Win32 code of the first failure (kErrorFileNotFound when the
// key does not exist), kErrorSuccess once the tree is gone.
long deleteKeyTree(Platform& platform, Root root, const std::string& path);

}  // namespace installer
