// A module's full file name, refused rather than cut short when it does not
// fit the buffer it is read into.
#pragma once
#include <windows.h>

#include <string>

namespace win32 {

// Reads the file name of module into a buffer of capacity characters, the
// terminating zero included. A name longer than capacity - 1 characters
// fails with HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) and leaves path
// empty; other failures give the system's error. The wide form reads the
// name as the system holds it, for the APIs that take UTF-16 paths.
HRESULT ModulePath(HMODULE module, DWORD capacity, std::string& path);
HRESULT ModulePath(HMODULE module, DWORD capacity, std::wstring& path);

}  // namespace win32
