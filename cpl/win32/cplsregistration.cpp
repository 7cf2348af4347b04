#include "cpl/win32/cplsregistration.h"

#include <string>

#include "win32/handles.h"
#include "win32/hresult.h"
#include "win32/modulepath.h"

namespace cpl {

namespace {

HRESULT OpenCplsKey(win32::RegKey& key) {
    return win32::HresultFromWin32(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCplsKey, 0, KEY_ALL_ACCESS, key.put()));
}

// A system without the key (a fresh one, where no applet registered yet)
// gets it: the control panel reads it when it is there.
HRESULT CreateCplsKey(win32::RegKey& key) {
    return win32::HresultFromWin32(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kCplsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                   KEY_ALL_ACCESS, nullptr, key.put(), nullptr));
}

}  // namespace

HRESULT RegisterApplet(HMODULE module) {
    // Wide, so that a folder outside the code page is written as it is.
    std::wstring path;
    HRESULT hr = win32::ModulePath(module, kModulePathCapacity, path);
    if (FAILED(hr)) return hr;
    win32::RegKey key;
    hr = CreateCplsKey(key);
    if (FAILED(hr)) return hr;
    return win32::HresultFromWin32(RegSetValueExW(key.get(), kCplsValueW, 0, REG_SZ,
                                                  reinterpret_cast<const BYTE*>(path.c_str()),
                                                  DWORD((path.size() + 1) * sizeof(wchar_t))));
}

HRESULT UnregisterApplet() {
    win32::RegKey key;
    HRESULT hr = OpenCplsKey(key);
    if (FAILED(hr)) return hr;
    return win32::HresultFromWin32(RegDeleteValueA(key.get(), kCplsValue));
}

}  // namespace cpl
