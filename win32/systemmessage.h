// The system's own text for a Win32 error code, for a message box.
#pragma once
#include <windows.h>

#include <string>

namespace win32 {

// In UTF-16, as the system keeps it, without the line break the system ends
// it with; empty for a code the system has no text for (each caller says
// what it shows then).
std::wstring SystemMessage(DWORD error);

}  // namespace win32
