// The applet's entry in the control panel's list of applets: the value
// "Pixmoor" under HKEY_LOCAL_MACHINE's Cpls key, holding the module's path.
// Results are HRESULTs: S_OK, or HRESULT_FROM_WIN32 of the Win32 error, so
// that regsvr32 and other callers see a failure as one.
#pragma once
#include <windows.h>

namespace cpl {

constexpr char kCplsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Control Panel\\Cpls";
constexpr char kCplsValue[] = "Pixmoor";
// Characters of the module path, the terminating zero included. A longer
// path is not registered at all: a cut one would name another file.
constexpr DWORD kModulePathCapacity = MAX_PATH + 1;

// Opens the Cpls key, creating it when it is missing, and writes the value.
HRESULT RegisterApplet(HMODULE module);
// Deletes the value; when it is absent, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND).
HRESULT UnregisterApplet();

}  // namespace cpl
