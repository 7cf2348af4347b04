/*
 * Registers and removes the file type and the "Open with" entry as a pair, from a description
 * rebuilt on each call out of the version constants and the module's current path. Removal takes
 * the two steps in the reverse order of registration. In both directions the second step runs only
 * after the first succeeded, and the last status reached becomes the result.
 */
#include "shellext/win32/verb.h"

#include "pixmoor/version.h"
#include "shellext/filetype.h"
#include "shellext/openwith.h"
#include "shellext/win32/module.h"
#include "shellext/win32/registrar.h"

namespace pixmoor {

namespace {

HRESULT FileType(shellext::FileType& type) {
    type.ownProgId = PIXMOOR_FILE_TYPE;
    type.typeName = PIXMOOR_FILE_TYPE_NAME;
    return ModuleNameUtf8(TheModule().Instance(), type.modulePath);
}

HRESULT Result(long status) { return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status); }

}  // namespace

HRESULT RegisterPreviewVerb() {
    shellext::FileType type;
    const HRESULT named = FileType(type);
    if (FAILED(named)) return named;
    auto registry = SystemRegistry();
    long status = shellext::RegisterFileType(*registry, type, DllRecords());
    if (status == ERROR_SUCCESS) status = shellext::RegisterOpenWith(*registry, type, DllRecords());
    return Result(status);
}

HRESULT UnregisterPreviewVerb() {
    shellext::FileType type;
    const HRESULT named = FileType(type);
    if (FAILED(named)) return named;
    auto registry = SystemRegistry();
    long status = shellext::UnregisterOpenWith(*registry, type, DllRecords());
    // When the step above fails, this one is not tried.
    if (status == ERROR_SUCCESS) status = shellext::UnregisterFileType(*registry, type, DllRecords());
    return Result(status);
}

}  // namespace pixmoor
