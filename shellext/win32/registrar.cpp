/*
 * Parses registration script text and runs it against the machine's registry, turning Win32 status
 * codes into HRESULTs. Text in hand and text held as a module resource both go through RunParsed,
 * which refuses a script as a whole before the first write. Operations make their own registry
 * object, so nothing is kept in memory between calls; what has to outlast a call lies under the
 * key DllRecords names.
 */
#include "shellext/win32/registrar.h"

#include <vector>

#include "pixmoor/version.h"
#include "win32/handles.h"
#include "win32/modulepath.h"
#include "win32/registry.h"
#include "win32/registryroot.h"
#include "win32/widetext.h"

namespace pixmoor {

namespace {

using shellext::ScriptRootKey;

using win32::RootKey;


std::string Utf8(const wchar_t* wide, size_t count) { return win32::WideToUtf8(std::wstring(wide, count)); }

}  // namespace

std::unique_ptr<shellext::Registry> SystemRegistry() {
    return std::make_unique<shellext::MachineClasses>(std::make_shared<win32::SystemRegistry>());
}

shellext::RegistryPlace DllRecords() {
    return {ScriptRootKey::LocalMachine, std::string("SOFTWARE\\") + PIXMOOR_COMPANY + "\\" + PIXMOOR_PRODUCT + "\\Registration"};
}

namespace {

HRESULT RunParsed(std::string_view text, const ScriptVariables& variables, ScriptAction action,
                  const shellext::SharedKeys& shared, bool ownViewOnly) {
    const shellext::ParseResult parsed = shellext::ParseScript(text, variables);
    if (!parsed.ok) return E_FAIL;
    // Roots are checked before anything runs, so a script whose second root has no RootKey fails
    // with its first root still unwritten.
    for (const shellext::ScriptRoot& root : parsed.script.roots) {
        if (!RootKey(root.key)) return E_FAIL;
    }
    // The check above has covered the full script, including roots that the own-view part may
    // leave out.
    const shellext::Script script = ownViewOnly ? shellext::OwnViewPart(parsed.script) : parsed.script;
    const long status = shellext::RunScript(*SystemRegistry(), script, shared, action);
    return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
}

}  // namespace

HRESULT RunScript(std::string_view text, const ScriptVariables& variables, ScriptAction action,
                  const shellext::SharedKeys& shared) {
    return RunParsed(text, variables, action, shared, false);
}

bool RegistersOwnViewOnly() {
#ifdef _WIN64
    return false;
#else
    BOOL wow64 = FALSE;
    // A failed query counts as no.
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
#endif
}

HRESULT ModuleNameUtf8(HINSTANCE module, std::string& name) {
    std::wstring path;
    const HRESULT named = win32::ModulePath(module, MAX_PATH, path);
    // On failure name is emptied, so a caller's older path does not survive in it.
    name = SUCCEEDED(named) ? Utf8(path.data(), path.size()) : std::string();
    return named;
}

HRESULT RunScriptResource(HINSTANCE module, UINT id, ScriptAction action, bool ownViewOnly) {
    std::string path;
    const HRESULT named = ModuleNameUtf8(module, path);
    if (FAILED(named)) return named;

    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), "REGISTRY");
    if (!found) return HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND);
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = SizeofResource(module, found);
    if (!data) return HRESULT_FROM_WIN32(ERROR_RESOURCE_DATA_NOT_FOUND);

    const ScriptVariables variables = {{"MODULE", path}};
    // The view carries the length from SizeofResource, because resource data need not end in a
    // null.
    return RunParsed(std::string_view(static_cast<const char*>(data), size), variables, action,
                     shellext::DllSharedKeys(DllRecords()), ownViewOnly);
}

HRESULT ForgetDllRecords() {
    const long status = shellext::ForgetRecords(*SystemRegistry(), DllRecords());
    return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
}

}  // namespace pixmoor
