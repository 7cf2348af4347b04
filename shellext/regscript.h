// Registration scripts in the syntax of the platform's registrar:
//
//   HKCR
//   {
//       NoRemove CLSID
//       {
//           ForceRemove {GUID} = s 'Name'
//           {
//               InprocServer32 = s '%MODULE%'
//               {
//                   val ThreadingModel = s 'Apartment'
//               }
//           }
//       }
//   }
//
// Words are separated by white space; a name or value may be quoted in
// single quotes, with '' standing for one quote. %NAME% is replaced from the
// variables, %% by one percent sign. Default values are strings (s); "val"
// lines may also be DWORDs (d '0', decimal or 0x hex) and binary values
// (b '49492A00', two hex digits a byte), as the imaging component's
// registration needs.
//
// Reading a script needs nothing of the platform; the DLL's registrar
// (win32/registrar.h) writes and removes what it describes.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "registry/root.h"

namespace shellext {

// None: a REG_NONE value without data, which scripts built in code use
// (an "Open with" list names its program identifiers so).
enum class ScriptValueType { String, Dword, Binary, None };

struct ScriptValue {
    std::string name;
    std::string data;  // a string's text, or a binary value's bytes
    ScriptValueType type = ScriptValueType::String;
    uint32_t number = 0;  // a DWORD's value
};

struct ScriptKey {
    std::string name;
    bool noRemove = false;     // never deleted at removal
    bool forceRemove = false;  // deleted with its subkeys before it is written
    bool hasDefault = false;
    std::string defaultValue;
    std::vector<ScriptValue> values;  // "val" lines
    std::vector<ScriptKey> subkeys;
};

// The four roots a script may name, each by a short and a long name.
using ScriptRootKey = reg::Root;

struct ScriptRoot {
    std::string name;  // HKCR, HKEY_CURRENT_USER, ... as written
    ScriptRootKey key = ScriptRootKey::ClassesRoot;
    std::vector<ScriptKey> keys;
};

struct Script {
    std::vector<ScriptRoot> roots;
};

using ScriptVariables = std::map<std::string, std::string>;

struct ParseResult {
    bool ok = false;
    Script script;
    std::string error;  // what was wrong, for tests and debugging
};

// Deeper nesting than this is taken as a broken script, not recursed into.
constexpr int kMaxScriptDepth = 32;

ParseResult ParseScript(std::string_view text, const ScriptVariables& variables);

}  // namespace shellext
