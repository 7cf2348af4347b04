// Nestlow.dll's exports. EntryPoint, Modify and Uninstall have rundll32's
// form (window, instance, rest of the command line, show flag); Install is
// called by a setup program that loaded the library. The instance a caller
// passes is never trusted for resources: the DLL uses its own module.
#include <windows.h>
#include <objbase.h>

#include <new>
#include <string>
#include <vector>

#include "installer/entry.h"
#include "installer/win32/win32platform.h"
#include "win32/modulepath.h"

using installer::Session;
using installer::win32edge::Win32Platform;

namespace {

// COM for the calling thread (apartment model), for shell links and the
// folder browser; undone only when this call started it.
class ComScope {
public:
    ComScope() : started_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComScope() {
        if (started_) CoUninitialize();
    }

private:
    bool started_;
};

template <class F>
auto guarded(F&& f, decltype(f()) failure) -> decltype(f()) {
    try {
        return f();
    } catch (...) {
        return failure;
    }
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

__declspec(dllexport) int CALLBACK EntryPoint(HWND window, HINSTANCE, LPSTR commandLine, int) {
    return guarded(
        [&] {
            Win32Platform platform(win32::ThisModule(), window);
            Session session(platform);
            return installer::entryPoint(session, commandLine ? commandLine : "");
        },
        0);
}

__declspec(dllexport) HRESULT CALLBACK Install(HWND window, HINSTANCE, int count, const char** names) {
    return guarded(
        [&] {
            ComScope com;
            std::vector<std::string> files;
            for (int i = 0; names && i < count; ++i)
                if (names[i]) files.emplace_back(names[i]);
            Win32Platform platform(win32::ThisModule(), window);
            Session session(platform);
            return installer::install(session, files) ? S_OK : E_UNEXPECTED;
        },
        E_UNEXPECTED);
}

__declspec(dllexport) int CALLBACK Modify(HWND window, HINSTANCE, LPSTR commandLine, int) {
    return guarded(
        [&] {
            Win32Platform platform(win32::ThisModule(), window);
            Session session(platform);
            return installer::modify(session, commandLine ? commandLine : "");
        },
        0);
}

__declspec(dllexport) int CALLBACK Uninstall(HWND window, HINSTANCE, LPSTR commandLine, int) {
    return guarded(
        [&] {
            ComScope com;
            Win32Platform platform(win32::ThisModule(), window);
            Session session(platform);
            installer::uninstall(session, commandLine ? commandLine : "");
            return 0;
        },
        0);
}

}  // extern "C"
