// Entry points of Pixmoor.dll: the class table, DllMain and the four
// exports of an in-process server.
#include <windows.h>
#include <objbase.h>

#include "shellext/win32/comobject.h"
#include "pixmoor/identifiers.h"
#include "shellext/win32/loadsettings.h"
#include "shellext/win32/module.h"
#include "shellext/win32/nefextractor.h"
#include "shellext/win32/nefpropertystore.h"
#include "shellext/win32/nefthumbnailprovider.h"
#include "shellext/win32/neftip.h"
#include "shellext/win32/registrar.h"
#include "shellext/win32/resource.h"
#include "shellext/win32/typelib.h"
#include "shellext/win32/verb.h"

using namespace pixmoor;

namespace {

ClassEntry classTable[] = {
    {&CLSID_NefExtractor, &ComObject<CNefExtractor>::Create, IDR_PIXMOOR, nullptr},
    {&CLSID_NefTip, &ComObject<CNefTip>::Create, IDR_PIXMOOR, nullptr},
    {&CLSID_NefThumbnailProvider, &ComObject<CNefThumbnailProvider>::Create, IDR_PIXMOOR, nullptr},
    {&CLSID_NefPropertyStore, &ComObject<CNefPropertyStore>::Create, IDR_PIXMOOR, nullptr},
};

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        TheModule().Init(instance, classTable, sizeof classTable / sizeof classTable[0]);
        DisableThreadLibraryCalls(instance);
        LoadSettings();
    } else if (reason == DLL_PROCESS_DETACH) {
        TheModule().Term();
    }
    return TRUE;
}

STDAPI DllCanUnloadNow() { return TheModule().LockCount() == 0 ? S_OK : S_FALSE; }

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
    return TheModule().GetClassObject(clsid, iid, out);
}

namespace {

HRESULT RunScripts(ScriptAction action) {
    Module& module = TheModule();
    // Every class names the same script, so it runs once per class.
    for (size_t i = 0; i < module.ClassCount(); ++i) {
        HRESULT hr = RunScriptResource(module.Instance(), module.Classes()[i].registryScript, action);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

}  // namespace

STDAPI DllRegisterServer() {
    try {
        HRESULT hr = RunScripts(ScriptAction::Register);
        if (FAILED(hr)) return hr;
        hr = RegisterTypeLibrary(TheModule().Instance());
        if (FAILED(hr)) return hr;
        RegisterPreviewVerb();
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;  // the only thing that throws here
    }
}

STDAPI DllUnregisterServer() {
    try {
        HRESULT hr = RunScripts(ScriptAction::Unregister);
        if (FAILED(hr)) return hr;
        hr = UnregisterTypeLibrary(TheModule().Instance());
        if (FAILED(hr)) return hr;
        UnregisterPreviewVerb();
        // Everything that needed the records has been put back.
        return ForgetDllRecords();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
