// setup.exe: starts the installation from the folder it lies in. It makes
// that folder current, loads Nestlow.dll from it and calls Install with the
// product's files; exit status 0 when Install reports S_OK.
#include <windows.h>

#include <string>

#include "setup_files.h"  // kProductName, kSetupFiles
#include "win32/modulepath.h"
#include "win32/thismodule.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    std::string self;
    win32::ModulePath(nullptr, win32::kLongestPath, self);
    std::string folder = self.substr(0, self.find_last_of('\\'));
    std::string caption = std::string(kProductName) + " Setup";
    if (folder.empty() || !SetCurrentDirectoryA(folder.c_str())) {
        MessageBoxA(nullptr, "The setup folder can't be opened.", caption.c_str(), MB_OK | MB_ICONERROR);
        return 2;
    }
    HMODULE nestlow = LoadLibraryA((folder + "\\Nestlow.dll").c_str());
    using InstallEntry = HRESULT(CALLBACK*)(HWND, HINSTANCE, int, const char**);
    auto install = nestlow ? reinterpret_cast<InstallEntry>(reinterpret_cast<void*>(GetProcAddress(nestlow, "Install")))
                           : nullptr;
    if (!install) {
        MessageBoxA(nullptr, "Nestlow.dll is missing from the setup folder or damaged.", caption.c_str(),
                    MB_OK | MB_ICONERROR);
        if (nestlow) FreeLibrary(nestlow);
        return 2;
    }
    HRESULT result = install(nullptr, nestlow, int(sizeof kSetupFiles / sizeof kSetupFiles[0]), kSetupFiles);
    FreeLibrary(nestlow);
    return result == S_OK ? 0 : 1;
}
