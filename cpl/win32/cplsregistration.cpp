#include "cpl/win32/cplsregistration.h"

#include <string>

#include "registry/value.h"
#include "win32/hresult.h"
#include "win32/modulepath.h"
#include "win32/registry.h"
#include "win32/widetext.h"

namespace cpl {

HRESULT RegisterApplet(HMODULE module) {
    // Wide, so that a folder outside the code page is written as it is.
    std::wstring path;
    HRESULT hr = win32::ModulePath(module, kModulePathCapacity, path);
    if (FAILED(hr)) return hr;
    win32::SystemRegistry registry;
    // A system without the key (a fresh one, where no applet registered
    // yet) gets it: the control panel reads it when it is there.
    long status = registry.createKey(reg::Root::LocalMachine, kCplsKey);
    if (status == reg::kOk)
        status = registry.setValue(reg::Root::LocalMachine, kCplsKey, kCplsValue,
                                   reg::StringValue(win32::WideToUtf8(path)));
    return win32::HresultFromWin32(status);
}

HRESULT UnregisterApplet() {
    win32::SystemRegistry registry;
    return win32::HresultFromWin32(registry.deleteValue(reg::Root::LocalMachine, kCplsKey, kCplsValue));
}

}  // namespace cpl
