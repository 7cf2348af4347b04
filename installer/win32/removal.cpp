// NestlowUninstall.exe: the command of the installed-programs entry. Its
// manifest asks for administrator rights, so that the system elevates it
// before anything is removed; it then calls UninstallW of the Nestlow.dll
// beside it (both live in the Windows folder) with the installation folder,
// the rest of its command line. Exit status 0 when the product is gone.
#include <windows.h>

#include <string>

#include "win32/modulepath.h"
#include "win32/thismodule.h"

namespace {

// The command line after the program's own name, quoted or not.
const wchar_t* restOfCommandLine(const wchar_t* line) {
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"') ++line;
        if (*line) ++line;
    } else {
        while (*line && *line != L' ' && *line != L'\t') ++line;
    }
    while (*line == L' ' || *line == L'\t') ++line;
    return line;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int show) {
    const wchar_t caption[] = L"Uninstall";
    std::wstring self;
    if (FAILED(win32::ModulePath(nullptr, win32::kLongestPath, self))) return 2;
    std::wstring library = self.substr(0, self.find_last_of(L'\\') + 1) + L"Nestlow.dll";
    HMODULE nestlow = LoadLibraryW(library.c_str());
    using UninstallEntry = int(CALLBACK*)(HWND, HINSTANCE, LPWSTR, int);
    auto uninstall = nestlow ? reinterpret_cast<UninstallEntry>(
                                   reinterpret_cast<void*>(GetProcAddress(nestlow, "UninstallW")))
                             : nullptr;
    if (!uninstall) {
        std::wstring text = L"The installer " + library + L" is missing or damaged: nothing has been removed.";
        MessageBoxW(nullptr, text.c_str(), caption, MB_OK | MB_ICONERROR);
        if (nestlow) FreeLibrary(nestlow);
        return 2;
    }
    std::wstring folder = restOfCommandLine(GetCommandLineW());
    int result = uninstall(nullptr, nestlow, &folder[0], show);
    FreeLibrary(nestlow);
    return result == 0 ? 0 : 1;
}
