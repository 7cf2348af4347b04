// NestlowUninstall.exe: the command of the installed-programs entry. Its
// manifest asks for administrator rights, so that the system elevates it
// before anything is removed; it then calls UninstallW of the Nestlow.dll
// beside it (both live in the Windows folder) with the installation folder,
// the rest of its command line. Exit status 0 when the product is gone.
// With /quiet before the folder it calls UninstallQuietW, which shows no
// window, and exits with its code (installer/quiet.h).
#include <windows.h>

#include <string>

#include "installer/quiet.h"
#include "installer/switches.h"
#include "installer/win32/quietrun.h"
#include "win32/modulepath.h"
#include "win32/thismodule.h"
#include "win32/widetext.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int show) {
    const wchar_t caption[] = L"Uninstall";
    const std::string line = win32::WideToUtf8(installer::win32edge::RestOfCommandLine(GetCommandLineW()));
    const installer::RemovalSwitches switches = installer::parseRemovalLine(line);
    std::wstring self;
    if (FAILED(win32::ModulePath(nullptr, win32::kLongestPath, self))) return 2;
    std::wstring library = self.substr(0, self.find_last_of(L'\\') + 1) + L"Nestlow.dll";
    HMODULE nestlow = LoadLibraryW(library.c_str());
    using UninstallEntry = int(CALLBACK*)(HWND, HINSTANCE, LPWSTR, int);
    auto uninstall = nestlow ? reinterpret_cast<UninstallEntry>(reinterpret_cast<void*>(
                                   GetProcAddress(nestlow, switches.quiet ? "UninstallQuietW" : "UninstallW")))
                             : nullptr;
    if (!uninstall) {
        std::wstring text = L"The installer " + library + L" is missing or damaged: nothing has been removed.";
        if (switches.quiet) {
            installer::win32edge::AppendSetupLog(
                "Quiet removal of " + switches.folderLine,
                {"Error: " + win32::WideToUtf8(text), installer::exitCodeMeaning(installer::kExitNoInstaller)});
        } else {
            MessageBoxW(nullptr, text.c_str(), caption, MB_OK | MB_ICONERROR);
        }
        if (nestlow) FreeLibrary(nestlow);
        return 2;
    }
    std::wstring folder = win32::Utf8ToWide(switches.folderLine);
    int result = uninstall(nullptr, nestlow, &folder[0], show);
    FreeLibrary(nestlow);
    if (switches.quiet) return result;
    return result == 0 ? 0 : 1;
}
