// Entry points of Pixmoor.dll: the class table, DllMain and the four
// exports of an in-process server.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "pixmoor/identifiers.h"
#include "shellext/win32/classfactory.h"
#include "shellext/win32/comobject.h"
#include "shellext/win32/module.h"
#include "shellext/win32/nefextractor.h"
#include "shellext/win32/nefpropertystore.h"
#include "shellext/win32/nefthumbnailprovider.h"
#include "shellext/win32/neftip.h"
#include "shellext/win32/registrar.h"
#include "shellext/win32/resource.h"
#include "shellext/win32/typelib.h"
#include "shellext/win32/verb.h"
#include "shellext/win32/wic/nefbitmapdecoder.h"

using namespace pixmoor;

namespace {

// Every class of the server. One registration script (IDR_PIXMOOR) covers
// them all.
const ClassEntry kClasses[] = {
    {&CLSID_NefExtractor, &ComObject<CNefExtractor>::Create},
    {&CLSID_NefTip, &ComObject<CNefTip>::Create},
    {&CLSID_NefThumbnailProvider, &ComObject<CNefThumbnailProvider>::Create},
    {&CLSID_NefPropertyStore, &ComObject<CNefPropertyStore>::Create},
    {&CLSID_NefBitmapDecoder, &ComObject<CNefBitmapDecoder>::Create},
};

// Registering and removing do the same steps in the same order: the script,
// the type library, the Preview verb.
HRESULT UpdateRegistration(ScriptAction action) {
    const bool registering = action == ScriptAction::Register;
    const HINSTANCE instance = TheModule().Instance();
    try {
        // The type library and the file type live in keys that 64-bit
        // Windows shares between its views: the 64-bit registration's.
        const bool ownViewOnly = RegistersOwnViewOnly();
        HRESULT hr = RunScriptResource(instance, IDR_PIXMOOR, action, ownViewOnly);
        if (FAILED(hr)) return hr;
        if (ownViewOnly) return registering ? S_OK : ForgetDllRecords();
        hr = registering ? RegisterTypeLibrary(instance) : UnregisterTypeLibrary(instance);
        if (FAILED(hr)) return hr;
        if (registering) {
            // A verb that cannot be written leaves the handlers working.
            RegisterPreviewVerb();
            return S_OK;
        }
        hr = UnregisterPreviewVerb();
        if (FAILED(hr)) return hr;  // the records stay for another try
        // Everything that needed the records has been put back.
        return ForgetDllRecords();
    } catch (...) {
        return E_OUTOFMEMORY;  // the only thing that throws here
    }
}

// HRESULT of the registration, after the shell is told that handlers and
// associations changed: without it Explorer keeps the handlers and the
// empty thumbnails it has cached until a restart. Told after a failure too,
// which may have changed part of it.
HRESULT TellTheShell(HRESULT result) {
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return result;
}

}  // namespace

// Only what needs no lock: the loader's lock is held here, so the settings
// are read on first use (loadsettings.h), never in this function.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        TheModule().Init(instance);
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

STDAPI DllCanUnloadNow() { return ModuleLocked() ? S_FALSE : S_OK; }

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) { return GetClassObject(kClasses, clsid, iid, out); }

STDAPI DllRegisterServer() { return TellTheShell(UpdateRegistration(ScriptAction::Register)); }

STDAPI DllUnregisterServer() { return TellTheShell(UpdateRegistration(ScriptAction::Unregister)); }
