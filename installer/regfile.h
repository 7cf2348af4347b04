// The registry file format the installer reads and writes (REGEDIT4 style):
// key lines "[ROOT\path]", deleted keys "[-ROOT\path]", value lines
// "name"=data and @=data, everything else ignored. Data forms:
//   "text"           REG_SZ (backslash escapes the next character)
//   dword:0000000c   REG_DWORD from hexadecimal
//   hex:01,02        REG_BINARY;  hex(N):..  type N (hexadecimal) from bytes
//   12               REG_DWORD from decimal (the installer's own short form)
//   -                the value is deleted
// Data of none of these forms, or that its form cannot read, is refused:
// the line sets nothing.
// Hexadecimal lists may go on over lines that end in a backslash.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "installer/platform.h"

namespace installer {

using KeyPath = reg::Key;

// Root names are compared exactly: "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
// "HKEY_LOCAL_MACHINE", "HKEY_USERS".
std::optional<Root> rootFromName(const std::string& name);
const char* rootName(Root root);
// "ROOT\subkey path"; none for an unknown root or no backslash after it.
std::optional<KeyPath> parseKeyText(const std::string& text);
std::string keyText(const KeyPath& key);

// A key outside HKEY_CURRENT_USER is one whose text does not begin with it.
bool outsideCurrentUser(const std::string& keyText);

enum class LineKind { Key, DeletedKey, NamedValue, DefaultValue, Other };
LineKind lineKind(const std::string& line);
// The key text of a key or deleted-key line: after "[" (and "-"), without
// the closing bracket.
std::string keyOfLine(const std::string& line);

struct ValueLine {
    std::string name;              // "" for the default value
    bool remove = false;           // data "-"
    RegValue value;
};
// A named or default value line; none when it has no "=" or its data
// cannot be read.
std::optional<ValueLine> parseValueLine(const std::string& line);

// Backslash before each backslash and double quote.
std::string escapeString(const std::string& text);
// Drops each backslash and keeps the character after it.
std::string unescapeString(const std::string& text);

// The folder as a string value needs it: every backslash doubled.
std::string placeholderText(const std::string& folder);
// Every "<INSTALL_DIR>" of the line replaced.
std::string replacePlaceholder(const std::string& line, const std::string& replacement);
// Every "<WINDOWS_DIR>" replaced: the Windows folder, where the removal
// program lives, for the command of the installed-programs entry.
std::string replaceWindowsPlaceholder(const std::string& line, const std::string& replacement);
// Both placeholders of a line filled, each text as placeholderText gives it.
std::string fillPlaceholders(const std::string& line, const std::string& folderText, const std::string& windowsText);

// The lines of a registry file: line ends of either kind, continued hex
// lists joined into one line.
std::vector<std::string> registryLines(const std::string& text);

// One value line as the backup writes it, with its line feed: ASCII strings
// that read back unchanged as "text", DWORDs as dword:, all else as hex(N): with
// its exact bytes. name "" writes the default value.
std::string formatValueLine(const std::string& name, const RegValue& value);
// The line that deletes a value at restore.
std::string formatRemovedValueLine(const std::string& name);

}  // namespace installer
