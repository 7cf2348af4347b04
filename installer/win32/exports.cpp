// Nestlow.dll's exports. EntryPoint, Modify and Uninstall have rundll32's
// form (window, instance, rest of the command line, show flag); Install is
// called by a setup program that loaded the library. The instance a caller
// passes is never trusted for resources: the DLL uses its own module.
#include <windows.h>
#include <objbase.h>

#include <string>
#include <utility>
#include <vector>

#include "installer/entry.h"
#include "installer/win32/win32platform.h"
#include "win32/thismodule.h"

using installer::Context;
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

// Runs one export's procedure on a context of its own; nothing thrown
// crosses into the caller.
template <class F>
auto withContext(HWND window, decltype(std::declval<F>()(std::declval<Context&>())) failure, F&& body) {
    try {
        Win32Platform platform(win32::ThisModule(), window);
        Context context(platform);
        return body(context);
    } catch (...) {
        return failure;
    }
}

const char* orEmpty(const char* text) { return text ? text : ""; }

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

__declspec(dllexport) int CALLBACK EntryPoint(HWND window, HINSTANCE, LPSTR commandLine, int) {
    return withContext(window, 0, [&](Context& context) { return installer::entryPoint(context, orEmpty(commandLine)); });
}

__declspec(dllexport) HRESULT CALLBACK Install(HWND window, HINSTANCE, int count, const char** names) {
    ComScope com;
    return withContext(window, E_UNEXPECTED, [&](Context& context) {
        std::vector<std::string> files;
        for (int i = 0; names && i < count; ++i)
            if (names[i]) files.emplace_back(names[i]);
        return installer::install(context, files) ? S_OK : E_UNEXPECTED;
    });
}

__declspec(dllexport) int CALLBACK Modify(HWND window, HINSTANCE, LPSTR commandLine, int) {
    return withContext(window, 0, [&](Context& context) { return installer::modify(context, orEmpty(commandLine)); });
}

__declspec(dllexport) int CALLBACK Uninstall(HWND window, HINSTANCE, LPSTR commandLine, int) {
    ComScope com;
    return withContext(window, 0, [&](Context& context) {
        installer::uninstall(context, orEmpty(commandLine));
        return 0;
    });
}

}  // extern "C"
