#include "win32/modulepath.h"

#include <vector>

namespace win32 {

HRESULT ModulePath(HMODULE module, DWORD capacity, std::string& path) {
    path.clear();
    if (capacity == 0) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    std::vector<char> buffer(capacity, '\0');
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetModuleFileNameA(module, buffer.data(), capacity);
    if (length == 0) {
        const DWORD error = GetLastError();
        return HRESULT_FROM_WIN32(error ? error : ERROR_INVALID_HANDLE);
    }
    // A cut name comes back as a full buffer: the count equals the capacity.
    if (length >= capacity) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    path.assign(buffer.data(), length);
    return S_OK;
}

}  // namespace win32
