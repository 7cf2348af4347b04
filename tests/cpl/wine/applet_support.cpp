/*
 * Drives the real applet for the tests: loads its library once, prepares and reads the current
 * user's settings in the registry, and works the dialog with system input. RunDialog ties this
 * together: it calls the applet on the test's thread while a second thread waits for the dialog,
 * runs the test's callback and cancels what is left open. The registry is the user's own, so a
 * test sees what an earlier one stored unless it clears it. Injected clicks and keys go to
 * whatever window is there to receive them, so the dialog has to be in front.
 */
#include "applet_support.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace cpltest {

// The first call loads the library and later calls share the result, including a failure, which is
// not tried again. Callers have to look at module before they use the entry points.
const Applet& TheApplet() {
    static const Applet applet = [] {
        Applet a;
        a.module = LoadLibraryA(PIXMOOR_CPL_PATH);
        if (!a.module) {
            std::fprintf(stderr, "cannot load %s (error %lu)\n", PIXMOOR_CPL_PATH, GetLastError());
            return a;
        }
        a.cplApplet = Export<decltype(a.cplApplet)>(a.module, "CPlApplet");
        a.registerServer = Export<decltype(a.registerServer)>(a.module, "DllRegisterServer");
        a.unregisterServer = Export<decltype(a.unregisterServer)>(a.module, "DllUnregisterServer");
        return a;
    }();
    return applet;
}

Value Dword(uint32_t v) { return {REG_DWORD, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}}; }

Value Text(const std::string& text) {
    Value v{REG_SZ, std::vector<uint8_t>(text.begin(), text.end())};
    v.bytes.push_back(0);
    return v;
}

Value Raw(DWORD type, std::vector<uint8_t> bytes) { return {type, std::move(bytes)}; }

std::string Describe(const Value& v) {
    std::string out = "type " + std::to_string(v.type) + ":";
    // Room for the space, two digits and the terminator: byte 10 is written as " 0a".
    char hex[4];
    for (uint8_t b : v.bytes) {
        std::snprintf(hex, sizeof hex, " %02x", b);
        out += hex;
    }
    return out;
}

// Removes the whole tree under this key, with anything else stored there. The result is ignored,
// so calling it when nothing is there does no harm.
void DeleteSettings() { RegDeleteTreeA(HKEY_CURRENT_USER, "software\\brambleco"); }

// Adds to what the key holds: values that are not named in the map stay, so call DeleteSettings
// first for an exact state.
void WriteSettings(const std::map<std::string, Value>& values) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr))
        return;
    for (const auto& [name, v] : values)
        RegSetValueExA(key, name.c_str(), 0, v.type, v.bytes.data(), DWORD(v.bytes.size()));
    RegCloseKey(key);
}

bool SettingsKeyExists() {
    HKEY key = nullptr;
    // Opens rather than creates, so that asking does not bring the key into being.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// A missing key and an empty one both give an empty map; SettingsKeyExists tells them apart.
std::map<std::string, Value> ReadSettings() {
    std::map<std::string, Value> values;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
    for (DWORD i = 0;; ++i) {
        char name[256];
        // RegEnumValueA overwrites both sizes with what it found, so they are set back to the full
        // capacity for each value.
        DWORD nameLength = sizeof name, type = 0, size = 0;
        uint8_t data[1024];
        size = sizeof data;
        if (RegEnumValueA(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
        values[name] = {type, std::vector<uint8_t>(data, data + size)};
    }
    RegCloseKey(key);
    return values;
}

// The condition is tested before the clock, so it runs at least once even with a wait of 0. It
// runs on the caller's thread about every 20 ms.
bool WaitFor(const std::function<bool()>& condition, int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

HWND FindOwnedDialog(HWND owner) {
    struct Search {
        HWND owner;
        HWND found;
    } search{owner, nullptr};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            char name[16] = {};
            GetClassNameA(window, name, sizeof name);
            // "#32770" is the system's window class for dialogs. Requiring a visible window keeps
            // a dialog that is still being set up from being returned too early.
            if (std::string(name) == "#32770" && GetWindow(window, GW_OWNER) == s->owner && IsWindowVisible(window)) {
                s->found = window;
                // Stops the enumeration at the first match. EnumWindows then returns FALSE too, so
                // the result is taken from found.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string WindowText(HWND window) {
    // Zeroed, so a window that does not answer gives an empty string. Longer texts are cut to 511
    // characters.
    char text[512] = {};
    // WM_GETTEXT rather than GetWindowText: the window belongs to another thread.
    SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

int CheckState(HWND dialog, int id) { return int(SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0)); }

HWND FocusOf(HWND dialog) {
    // GetFocus knows only the calling thread's windows, so the dialog's own thread is queried. The
    // call fails unless cbSize is set.
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

void ClickControl(HWND dialog, int id) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    // Into the left part of the control, where a check box has its box. The
    // position travels with each event, so no earlier pointer motion that
    // is still on its way can move the click elsewhere.
    const int x = r.left + 6, y = (r.top + r.bottom) / 2;
    INPUT input[3] = {};
    for (INPUT& event : input) {
        event.type = INPUT_MOUSE;
        // Absolute positions divide the screen into 65536 steps. The added 1 makes up for rounding
        // down: on a screen 1920 wide, pixel 2 scales to 68, which leads back to 1.99, while 69
        // leads back to 2.02.
        event.mi.dx = MulDiv(x, 65536, GetSystemMetrics(SM_CXSCREEN)) + 1;
        event.mi.dy = MulDiv(y, 65536, GetSystemMetrics(SM_CYSCREEN)) + 1;
        event.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    }
    // The first event just moves the pointer; the second and third press and release the button at
    // the same spot.
    input[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    input[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    SendInput(3, input, sizeof(INPUT));
}

void PressKey(WORD virtualKey) {
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = virtualKey;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    // Press and release go in one call, so no other input can come between them. They reach the
    // window that has the keyboard focus.
    SendInput(2, input, sizeof(INPUT));
}

DialogRun RunDialog(const std::function<void(HWND dialog)>& drive) {
    DialogRun run;
    run.owner = CreateWindowExA(0, "STATIC", "Pixmoor applet test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    const HWND owner = run.owner;
    // Started before the applet is called, because that call keeps this thread busy for as long as
    // the dialog is open.
    std::thread driver([&run, owner, &drive] {
        HWND dialog = nullptr;
        // If no dialog shows up within ten seconds, the callback is never run and appeared is not
        // set.
        if (!WaitFor([&] { return (dialog = FindOwnedDialog(owner)) != nullptr; }, 10000)) return;
        run.appeared = true;
        run.ownerOfDialog = GetWindow(dialog, GW_OWNER);
        // The dialog must be the active window for real input to reach it.
        SetForegroundWindow(dialog);
        // The result is not used: after two seconds the callback runs even if the dialog did not
        // come to the front.
        WaitFor([&] { return GetForegroundWindow() == dialog; }, 2000);
        drive(dialog);
        if (IsWindow(dialog)) {
            // An open dialog would keep the applet's call, and so the test, from ending. The
            // command is what its Cancel button sends, posted so that this thread does not wait
            // for it.
            run.leftOpen = true;
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        }
    });
    run.result = TheApplet().cplApplet(owner, CPL_DBLCLK, 0, 0);
    // The driver writes to run and uses drive by reference, so it has to finish before this
    // function returns.
    driver.join();
    // A window can be destroyed only by the thread that created it, which is this one and not the
    // driver.
    DestroyWindow(owner);
    return run;
}

}  // namespace cpltest
