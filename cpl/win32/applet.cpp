// Entry points of pixmoorc.cpl: the library entry point, CPlApplet as the
// control panel calls it, and the registration exports.
#include "cpl/win32/applet.h"

#include <windows.h>
#include <commctrl.h>
#include <cpl.h>

#include "cpl/resource.h"
#include "cpl/win32/cplsregistration.h"
#include "cpl/win32/settingsdialog.h"

namespace {

HINSTANCE appletModule = nullptr;

}  // namespace

HINSTANCE cpl::AppletModule() { return appletModule; }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
    appletModule = instance;
    return TRUE;
}

extern "C" LONG CALLBACK CPlApplet(HWND controlPanel, UINT message, LPARAM, LPARAM parameter2) {
    InitCommonControls();
    switch (message) {
        case CPL_INIT:
            return 1;
        case CPL_GETCOUNT:
            return 1;  // one item
        case CPL_INQUIRE: {
            auto* info = reinterpret_cast<CPLINFO*>(parameter2);
            if (!info) return 1;  // nowhere to answer: a failure, not a crash
            info->idIcon = IDI_PIXMOOR;
            info->idName = IDS_PIXMOOR_NAME;
            info->idInfo = IDS_PIXMOOR_INFO;
            info->lData = 0;
            return 0;
        }
        case CPL_DBLCLK:
            cpl::RunSettingsDialog(appletModule, controlPanel);
            return 0;
        default:
            return 0;
    }
}

extern "C" HRESULT WINAPI DllRegisterServer() { return cpl::RegisterApplet(appletModule); }

extern "C" HRESULT WINAPI DllUnregisterServer() { return cpl::UnregisterApplet(); }
