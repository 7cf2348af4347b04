// Key paths: relative to their root, levels joined by backslashes, names
// compared as the registry compares them (without regard to ASCII case).
#pragma once
#include <string>

#include "registry/root.h"

namespace reg {

struct Key {
    Root root = Root::ClassesRoot;
    std::string path;
};

bool SameName(const std::string& a, const std::string& b);
// path is base or lies below it.
bool AtOrBelow(const std::string& path, const std::string& base);
bool AtOrBelow(const Key& key, const Key& base);
std::string Join(const std::string& parent, const std::string& name);

// Where a per-machine write of root and path lands: HKEY_CLASSES_ROOT is a
// merged view, HKCU\Software\Classes over HKLM\Software\Classes, so its
// keys are written as HKLM\Software\Classes\path; the other roots are
// themselves.
Key MachineKey(Root root, const std::string& path);

// "HKCR", "HKCU", "HKLM", "HKU", and back.
const char* ShortRootName(Root root);
bool RootFromShortName(const std::string& name, Root& root);

}  // namespace reg
