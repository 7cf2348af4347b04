// The version of Windows the program runs on, as GetVersionEx reports it
// (a program without a manifest that says otherwise hears 6.2 from Windows
// 8.1 on, which is all our rules need).
#pragma once
#include <windows.h>

namespace win32 {

// All zero when the system does not say.
OSVERSIONINFOA WindowsVersion();

}  // namespace win32
