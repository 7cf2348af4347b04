// Runs registration scripts (shellext/regscript.h) against the registry.
//
// Registering creates every key that is missing and sets the default values
// and "val" values the script gives; a ForceRemove key is first deleted with
// all its subkeys. Removing works children first: values named by "val" are
// deleted, then a key is deleted when it is not NoRemove and has neither
// subkeys nor named values left; keys that are already missing are skipped.
#pragma once
#include <windows.h>

#include <string_view>

#include "shellext/regscript.h"

namespace pixmoor {

using shellext::ScriptVariables;

enum class ScriptAction { Register, Unregister };

// Nothing is written unless the whole script parses.
HRESULT RunScript(std::string_view text, const ScriptVariables& variables, ScriptAction action);

// The REGISTRY resource id of module, with %MODULE% the module's full file
// name. A name of MAX_PATH bytes or more fails with
// HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) before anything is written.
HRESULT RunScriptResource(HINSTANCE module, UINT id, ScriptAction action);

}  // namespace pixmoor
