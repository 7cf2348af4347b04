/*
 * Compares, joins and maps key paths purely as strings. The containment tests build on SameName,
 * whose folding touches only A to Z, so bytes of non-ASCII UTF-8 must match exactly.
 */
#include "registry/keypath.h"

namespace reg {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

constexpr char kClassesPath[] = "Software\\Classes";

}  // namespace

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

bool AtOrBelow(const std::string& path, const std::string& base) {
    // The size test comes first, so substr yields exactly as many characters as base has.
    if (path.size() < base.size() || !SameName(path.substr(0, base.size()), base)) return false;
    // The character after the prefix must be a separator: Software\Classes\x lies below
    // Software\Classes, Software\Classes2 does not.
    return path.size() == base.size() || path[base.size()] == '\\';
}

bool AtOrBelow(const Key& key, const Key& base) { return key.root == base.root && AtOrBelow(key.path, base.path); }

std::string Join(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "\\" + name;
}

Key MachineKey(Root root, const std::string& path) {
    if (root != Root::ClassesRoot) return {root, path};
    return {Root::LocalMachine, Join(kClassesPath, path)};
}

const char* ShortRootName(Root root) {
    switch (root) {
        case Root::ClassesRoot: return "HKCR";
        case Root::CurrentUser: return "HKCU";
        case Root::LocalMachine: return "HKLM";
        case Root::Users: return "HKU";
    }
    return "";
}

bool RootFromShortName(const std::string& name, Root& root) {
    for (Root each : {Root::ClassesRoot, Root::CurrentUser, Root::LocalMachine, Root::Users}) {
        // Unlike key names, short root names match in upper case only; root stays untouched when
        // none matches.
        if (name == ShortRootName(each)) {
            root = each;
            return true;
        }
    }
    return false;
}

}  // namespace reg
