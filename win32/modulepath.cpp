/*
 * Reads a module's file name into a string, narrow or wide, through one template; the ReadName
 * overloads pick the API call by character type. On failure the path is left empty.
 */
#include "win32/modulepath.h"

#include <vector>

namespace win32 {

namespace {

DWORD ReadName(HMODULE module, char* buffer, DWORD capacity) { return GetModuleFileNameA(module, buffer, capacity); }
DWORD ReadName(HMODULE module, wchar_t* buffer, DWORD capacity) {
    return GetModuleFileNameW(module, buffer, capacity);
}

template <class Char>
HRESULT ReadPath(HMODULE module, DWORD capacity, std::basic_string<Char>& path) {
    path.clear();
    if (capacity == 0) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    std::vector<Char> buffer(capacity, Char(0));
    SetLastError(ERROR_SUCCESS);
    const DWORD length = ReadName(module, buffer.data(), capacity);
    if (length == 0) {
        const DWORD error = GetLastError();
        // The error may still be the 0 set before the call, and HRESULT_FROM_WIN32(0) is S_OK, so
        // without the substitute a failure would pass as success.
        return HRESULT_FROM_WIN32(error ? error : ERROR_INVALID_HANDLE);
    }
    // A cut name comes back as a full buffer: the count equals the capacity.
    if (length >= capacity) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    path.assign(buffer.data(), length);
    return S_OK;
}

}  // namespace

HRESULT ModulePath(HMODULE module, DWORD capacity, std::string& path) { return ReadPath(module, capacity, path); }

HRESULT ModulePath(HMODULE module, DWORD capacity, std::wstring& path) { return ReadPath(module, capacity, path); }

}  // namespace win32
