// Runs registration scripts (shellext/regscript.h) against the registry,
// by the rules of shellext/registrar.h.
#pragma once
#include <windows.h>

#include <memory>
#include <string_view>

#include "shellext/regscript.h"
#include "shellext/registrar.h"

namespace pixmoor {

using shellext::ScriptAction;
using shellext::ScriptVariables;

// The registry through its wide functions, so that values are kept and put
// back byte for byte whatever the code page; the script's HKEY_CLASSES_ROOT
// keys are written, recorded and restored in HKLM\Software\Classes
// (shellext::MachineClasses).
std::unique_ptr<shellext::Registry> SystemRegistry();

// Where the DLL keeps what its registration found in shared keys: under the
// product's own key of the machine.
shellext::RegistryPlace DllRecords();

// Nothing is written unless the whole script parses. Without shared keys
// nothing is recorded.
HRESULT RunScript(std::string_view text, const ScriptVariables& variables, ScriptAction action,
                  const shellext::SharedKeys& shared = {});

// The REGISTRY resource id of module, with %MODULE% the module's full file
// name, sharing the DLL's shared keys. A name of MAX_PATH bytes or more fails
// with HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) before anything is
// written.
// With ownViewOnly, only shellext::OwnViewPart of the script.
HRESULT RunScriptResource(HINSTANCE module, UINT id, ScriptAction action, bool ownViewOnly = false);

// A 32-bit DLL on 64-bit Windows registers in its own view only what that
// view does not share with 64-bit programs (shellext::OwnViewPart): the
// 64-bit registration owns the rest.
bool RegistersOwnViewOnly();

// The module's full file name in UTF-8, refused (as win32::ModulePath does)
// when it does not fit MAX_PATH.
HRESULT ModuleNameUtf8(HINSTANCE module, std::string& name);

// The records of the DLL's registration, once everything is removed.
HRESULT ForgetDllRecords();

}  // namespace pixmoor
