// setup.exe: starts the installation from the folder it lies in. It makes
// that folder current, loads Nestlow.dll from it and calls Install with the
// product's files; exit status 0 when Install reports S_OK. With /quiet it
// calls InstallQuietW instead and exits with its code (installer/quiet.h);
// /? shows the switches.
#include <windows.h>

#include <string>

#include "installer/quiet.h"
#include "installer/switches.h"
#include "installer/win32/quietrun.h"
#include "setup_files.h"  // kProductName, kSetupFiles
#include "win32/modulepath.h"
#include "win32/thismodule.h"
#include "win32/widetext.h"

namespace {

using installer::win32edge::AppendSetupLog;

// A failure of setup itself: a box, or in a quiet run the log.
int refuse(bool quiet, const std::string& heading, const std::string& text, int code) {
    if (quiet) {
        AppendSetupLog(heading, {"Error: " + text, installer::exitCodeMeaning(code)});
    } else {
        std::wstring caption = win32::Utf8ToWide(std::string(kProductName) + " Setup");
        MessageBoxW(nullptr, win32::Utf8ToWide(text).c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
    }
    return code;
}

// A folder of the command line means what it means where setup was started.
std::wstring fullFolder(const std::string& folder) {
    std::wstring wide = win32::Utf8ToWide(folder);
    DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return wide;
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(wide.c_str(), n, &full[0], nullptr);
    if (n == 0 || n >= full.size()) return wide;
    full.resize(n);
    return full;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    const std::string line = win32::WideToUtf8(installer::win32edge::RestOfCommandLine(GetCommandLineW()));
    const installer::SetupSwitches switches = installer::parseSetupLine(line);
    const std::string heading = "setup " + line;
    if (!switches.error.empty())
        return refuse(switches.quiet, heading, switches.error + "\n\n" + installer::kSetupUsage,
                      installer::kExitBadSwitches);
    if (switches.help) {
        std::wstring caption = win32::Utf8ToWide(std::string(kProductName) + " Setup");
        MessageBoxW(nullptr, win32::Utf8ToWide(installer::kSetupUsage).c_str(), caption.c_str(),
                    MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    const bool quiet = switches.quiet;
    const std::wstring chosen = switches.folder ? fullFolder(*switches.folder) : std::wstring();

    std::string self;
    win32::ModulePath(nullptr, win32::kLongestPath, self);
    std::string folder = self.substr(0, self.find_last_of('\\'));
    if (folder.empty() || !SetCurrentDirectoryA(folder.c_str()))
        return refuse(quiet, heading, "The setup folder can't be opened.", quiet ? int(installer::kExitNoSetupFolder) : 2);
    HMODULE nestlow = LoadLibraryA((folder + "\\Nestlow.dll").c_str());
    using InstallEntry = HRESULT(CALLBACK*)(HWND, HINSTANCE, int, const char**);
    using QuietEntry = DWORD(CALLBACK*)(HWND, HINSTANCE, int, const char**, LPCWSTR);
    FARPROC entry = nestlow ? GetProcAddress(nestlow, quiet ? "InstallQuietW" : "Install") : nullptr;
    if (!entry) {
        if (nestlow) FreeLibrary(nestlow);
        return refuse(quiet, heading, "Nestlow.dll is missing from the setup folder or damaged.",
                      quiet ? int(installer::kExitNoInstaller) : 2);
    }
    const int count = int(sizeof kSetupFiles / sizeof kSetupFiles[0]);
    int status;
    if (quiet) {
        auto install = reinterpret_cast<QuietEntry>(reinterpret_cast<void*>(entry));
        status = int(install(nullptr, nestlow, count, kSetupFiles, chosen.empty() ? nullptr : chosen.c_str()));
    } else {
        auto install = reinterpret_cast<InstallEntry>(reinterpret_cast<void*>(entry));
        status = install(nullptr, nestlow, count, kSetupFiles) == S_OK ? 0 : 1;
    }
    FreeLibrary(nestlow);
    return status;
}
