// What the applet's Wine tests share: pixmoorc.cpl loaded as the control
// panel loads it, its dialog opened through CPlApplet and driven from a
// second thread as a user would, and the settings key.
#pragma once
#include <windows.h>
#include <cpl.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace cpltest {

// The applet and its exports.
struct Applet {
    HMODULE module = nullptr;
    LONG(CALLBACK* cplApplet)(HWND, UINT, LPARAM, LPARAM) = nullptr;
    HRESULT(WINAPI* registerServer)() = nullptr;
    HRESULT(WINAPI* unregisterServer)() = nullptr;
};
// An export of module as the function type F; null when it is missing.
template <class F>
F Export(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Loaded once per process, from the build tree.
const Applet& TheApplet();

constexpr char kSettingsKey[] = "software\\brambleco\\pixmoor\\settings";
constexpr char kCplsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Control Panel\\Cpls";

// The check boxes of dialog 102, by control id.
constexpr int kCheckBoxes[] = {1000, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009};

struct Value {
    DWORD type = REG_NONE;
    std::vector<uint8_t> bytes;
    bool operator==(const Value& other) const { return type == other.type && bytes == other.bytes; }
};
Value Dword(uint32_t v);
Value Text(const std::string& text);
Value Raw(DWORD type, std::vector<uint8_t> bytes);
std::string Describe(const Value& v);

// Removes HKEY_CURRENT_USER\software\brambleco and everything below it.
void DeleteSettings();
// Writes the values under a freshly created settings key.
void WriteSettings(const std::map<std::string, Value>& values);
bool SettingsKeyExists();
// Every value of the settings key; empty when the key is missing.
std::map<std::string, Value> ReadSettings();

// Window helpers for the thread that drives the dialog. Every wait polls
// for at most a few seconds and reports whether it saw what it waited for.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 5000);
// A visible dialog-class window owned by owner, or null.
HWND FindOwnedDialog(HWND owner);
std::string WindowText(HWND window);
int CheckState(HWND dialog, int id);
// The window with the keyboard focus on the thread that runs the dialog.
HWND FocusOf(HWND dialog);
// A real left click in the middle of a control, through SendInput.
void ClickControl(HWND dialog, int id);
// A real key press and release, through SendInput, to the active window.
void PressKey(WORD virtualKey);

// One run of the dialog: CPlApplet(CPL_DBLCLK) on this thread, owned by a
// window of the test; drive runs on a second thread once the dialog is up
// and should close it. A dialog still open after drive is cancelled.
struct DialogRun {
    bool appeared = false;   // drive ran
    bool leftOpen = false;   // drive returned with the dialog still open
    LONG result = -1;        // what CPlApplet returned
    HWND owner = nullptr;    // the test's window (destroyed afterwards)
    HWND ownerOfDialog = nullptr;
};
DialogRun RunDialog(const std::function<void(HWND dialog)>& drive);

}  // namespace cpltest
