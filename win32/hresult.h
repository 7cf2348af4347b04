// HRESULT_FROM_WIN32 as a function. The SDK's macro names its argument
// twice, so a call written inside it (a registry write, a delete) runs twice
// and the second outcome is reported.
#pragma once
#include <windows.h>

namespace win32 {

inline HRESULT HresultFromWin32(LONG error) { return HRESULT_FROM_WIN32(error); }

}  // namespace win32
