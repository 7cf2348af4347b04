// Glimpser's window as the Wine tests find it: by its class, among the
// visible top-level windows.
#pragma once
#include <windows.h>

#include <string>

namespace testsupport {

// The visible window of class GLIMPSER that process made (of any process
// for 0); null when there is none now.
inline HWND FindGlimpserWindow(DWORD process) {
    struct Context {
        DWORD process;
        HWND found;
    } context{process, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* c = reinterpret_cast<Context*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            char className[64] = {};
            GetClassNameA(window, className, sizeof className);
            if ((c->process == 0 || owner == c->process) && std::string(className) == "GLIMPSER" &&
                IsWindowVisible(window)) {
                c->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&context));
    return context.found;
}

}  // namespace testsupport
