/*
 * Stores the name the shell passes to Load, for the deriving handlers to open later.
 */
#include "shellext/win32/persistfile.h"

namespace pixmoor {

STDMETHODIMP IPersistFileImpl::Load(LPCOLESTR name, DWORD) {
    try {
        fileName = name ? name : L"";
    } catch (...) {
        // Otherwise the name of an earlier Load would survive the failed assignment.
        fileName.clear();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

}  // namespace pixmoor
