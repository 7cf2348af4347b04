// The system's own text for a Win32 error code, for a message box.
#pragma once
#include <windows.h>

#include <string>

namespace win32 {

// Without the line break the system ends it with; "Error N." for a code the
// system has no text for.
std::string SystemMessage(DWORD error);

}  // namespace win32
