// Nestlow.dll's exports. EntryPoint, Modify and Uninstall have rundll32's
// form (window, instance, rest of the command line, show flag), each also as
// a W export that rundll32 prefers, so that a folder outside the ANSI code
// page reaches the procedures whole; Install is called by a setup program
// that loaded the library. The instance a caller passes is never trusted
// for resources: the DLL uses its own module.
#include <windows.h>
#include <objbase.h>

#include <string>
#include <utility>
#include <vector>

#include "installer/entry.h"
#include "installer/win32/win32platform.h"
#include "win32/thismodule.h"
#include "win32/widetext.h"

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

// rundll32's ANSI command line, in the code page it was written in.
std::string fromAnsi(const char* text) {
    if (!text || !*text) return std::string();
    return win32::WideToUtf8(win32::AnsiToWide(text));
}

int runEntryPoint(HWND window, const std::string& commandLine) {
    return withContext(window, 0, [&](Context& context) { return installer::entryPoint(context, commandLine); });
}

int runModify(HWND window, const std::string& commandLine) {
    return withContext(window, 0, [&](Context& context) { return installer::modify(context, commandLine); });
}

// 0 when the product is gone, 1 when something stays (the boxes said what).
int runUninstall(HWND window, const std::string& commandLine) {
    ComScope com;
    return withContext(window, 1, [&](Context& context) { return installer::uninstall(context, commandLine) ? 0 : 1; });
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

__declspec(dllexport) int CALLBACK EntryPoint(HWND window, HINSTANCE, LPSTR commandLine, int) {
    return runEntryPoint(window, fromAnsi(commandLine));
}

__declspec(dllexport) int CALLBACK EntryPointW(HWND window, HINSTANCE, LPWSTR commandLine, int) {
    return runEntryPoint(window, win32::WideToUtf8(commandLine));
}

__declspec(dllexport) HRESULT CALLBACK Install(HWND window, HINSTANCE, int count, const char** names) {
    ComScope com;
    return withContext(window, E_UNEXPECTED, [&](Context& context) {
        std::vector<std::string> files;
        for (int i = 0; names && i < count; ++i)
            if (names[i]) files.push_back(fromAnsi(names[i]));
        return installer::install(context, files) ? S_OK : E_UNEXPECTED;
    });
}

__declspec(dllexport) int CALLBACK Modify(HWND window, HINSTANCE, LPSTR commandLine, int) {
    return runModify(window, fromAnsi(commandLine));
}

__declspec(dllexport) int CALLBACK ModifyW(HWND window, HINSTANCE, LPWSTR commandLine, int) {
    return runModify(window, win32::WideToUtf8(commandLine));
}

__declspec(dllexport) int CALLBACK Uninstall(HWND window, HINSTANCE, LPSTR commandLine, int) {
    return runUninstall(window, fromAnsi(commandLine));
}

__declspec(dllexport) int CALLBACK UninstallW(HWND window, HINSTANCE, LPWSTR commandLine, int) {
    return runUninstall(window, win32::WideToUtf8(commandLine));
}

}  // extern "C"
