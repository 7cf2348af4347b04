// cpl_show CPL READY DONE: opens an applet's dialog the way the control
// panel does (CPL_INIT, CPL_GETCOUNT, CPL_INQUIRE, CPL_DBLCLK), writes the
// dialog's screen rectangle ("width height left top") to READY once it is
// up, and cancels it when the file DONE appears (or after a minute).
#include <windows.h>
#include <cpl.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

using Applet = LONG(CALLBACK*)(HWND, UINT, LPARAM, LPARAM);

bool Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// Walks the top-level windows of class #32770, the system's dialog class, and keeps the visible
// one whose owner is the given window, which passes over other programs' dialogs. Null means none
// is up yet, so Watch can poll this; with several matches the last one found wins.
HWND OwnedDialog(HWND owner) {
    HWND found = nullptr;
    for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", nullptr); w; w = FindWindowExA(nullptr, w, "#32770", nullptr))
        if (GetWindow(w, GW_OWNER) == owner && IsWindowVisible(w)) found = w;
    return found;
}

// Writes to a .part file and then renames it over path, so a process polling for path does not
// find a half-written line. A rectangle from (100, 50) to (500, 350) gives "400 300 100 50". False
// means the file could not be opened or renamed.
bool WriteReady(const char* path, const RECT& r) {
    const std::string part = std::string(path) + ".part";
    std::FILE* file = std::fopen(part.c_str(), "w");
    if (!file) return false;
    std::fprintf(file, "%ld %ld %ld %ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
    std::fclose(file);
    return MoveFileExA(part.c_str(), path, MOVEFILE_REPLACE_EXISTING) != 0;
}

// Waits for the dialog, reports where it is, and closes it when told.
void Watch(HWND owner, const char* ready, const char* done) {
    using namespace std::chrono;
    // Both limits count from here: 20 seconds for the dialog to appear and 80 for DONE, so a
    // dialog that takes the full 20 still gets about 60.
    const auto start = steady_clock::now();
    HWND dialog = nullptr;
    while (!(dialog = OwnedDialog(owner))) {
        if (steady_clock::now() - start > seconds(20)) return;
        std::this_thread::sleep_for(milliseconds(50));
    }
    SetForegroundWindow(dialog);
    // Let it paint before anyone looks.
    std::this_thread::sleep_for(milliseconds(500));
    RECT r;
    GetWindowRect(dialog, &r);
    char title[128] = {};
    SendMessageA(dialog, WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title));
    std::printf("dialog \"%s\": %ld x %ld at %ld, %ld\n", title, r.right - r.left, r.bottom - r.top, r.left, r.top);
    std::fflush(stdout);
    if (WriteReady(ready, r)) {
        while (!Exists(done) && steady_clock::now() - start < seconds(80)) std::this_thread::sleep_for(milliseconds(50));
    }
    // Posted, not sent, so this thread does not wait on the dialog's handling. When READY could
    // not be written, this follows at once.
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: cpl_show CPL READY DONE\n");
        return 2;
    }
    HMODULE module = LoadLibraryA(argv[1]);
    Applet applet = module ? reinterpret_cast<Applet>(reinterpret_cast<void*>(GetProcAddress(module, "CPlApplet"))) : nullptr;
    if (!applet) {
        std::fprintf(stderr, "cpl_show: %s is not a control panel applet (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    HWND owner = CreateWindowExA(0, "STATIC", "Control Panel", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    // A zero answer to CPL_INIT means the applet could not start, so it is not asked for its
    // count.
    const LONG count = applet(owner, CPL_INIT, 0, 0) ? applet(owner, CPL_GETCOUNT, 0, 0) : 0;
    CPLINFO info = {};
    if (count < 1 || applet(owner, CPL_INQUIRE, 0, reinterpret_cast<LPARAM>(&info)) != 0) {
        std::fprintf(stderr, "cpl_show: the applet offers no item\n");
        return 1;
    }
    char name[64] = {}, description[128] = {};
    LoadStringA(module, UINT(info.idName), name, sizeof name);
    LoadStringA(module, UINT(info.idInfo), description, sizeof description);
    std::printf("item \"%s\" (%s), icon %d\n", name, description, info.idIcon);
    std::fflush(stdout);

    // Started before CPL_DBLCLK because a modal dialog keeps this thread inside that call until it
    // is closed.
    std::thread watcher(Watch, owner, argv[2], argv[3]);
    applet(owner, CPL_DBLCLK, 0, info.lData);
    // Watch looks for dialogs of owner, so it must end before that window is destroyed.
    watcher.join();
    applet(owner, CPL_STOP, 0, info.lData);
    applet(owner, CPL_EXIT, 0, 0);
    DestroyWindow(owner);
    FreeLibrary(module);
    return Exists(argv[2]) ? 0 : 1;
}
