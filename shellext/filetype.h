// The file type of .nef as shells see it: the "Preview" verb where every
// shell reads verbs (the program identifier that .nef names, and
// SystemFileAssociations\.nef\shell), and the product's own program
// identifier with its name, icon and the verbs Preview and open, made .nef's
// default when no other program owns .nef. Written and removed by the
// registrar's rules (registrar.h), so that another program's file type
// keeps everything of its own and .nef gets back the default it had.
#pragma once
#include <string>

#include "shellext/registrar.h"

namespace shellext {

// The program identifier registration puts the verb under, from .nef's
// default value: another program's when that is a non-empty string other
// than ownProgId, else ownProgId.
std::string ChooseProgId(const std::optional<RegData>& nefDefault, const std::string& ownProgId);

struct FileType {
    std::string ownProgId;  // PIXMOOR_FILE_TYPE
    std::string typeName;   // PIXMOOR_FILE_TYPE_NAME
    std::string modulePath; // the DLL's full name (UTF-8), Glimpser beside it
};

// What registration writes under HKEY_CLASSES_ROOT for progId.
Script FileTypeScript(const FileType& type, const std::string& progId);

// Registering records the identifier it chose, and removal removes from
// there (falling back on the choice registration would make now).
long RegisterFileType(Registry& registry, const FileType& type, const RegistryPlace& records);
long UnregisterFileType(Registry& registry, const FileType& type, const RegistryPlace& records);

}  // namespace shellext
