// The module (DLL or program) that holds the caller's code, whatever handle
// a caller of its exports passes.
#pragma once
#include <windows.h>

namespace win32 {

HMODULE ThisModule();

// The longest path the system has (with the "\\?\" form): a buffer of this
// many characters holds any module's name.
constexpr DWORD kLongestPath = 32768;

}  // namespace win32
