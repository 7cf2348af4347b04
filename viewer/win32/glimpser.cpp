// Glimpser.exe: the quick preview the shell's "Preview" verb starts on a
// NEF file.
#include <windows.h>

#include "viewer/win32/window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    try {
        // The wide line: the 8-bit one has lost whatever the code page lacks.
        return viewer::RunGlimpser(instance, GetCommandLineW(), show);
    } catch (...) {
        // Nothing is ever reported to the user, and the exit code stays 0.
        return 0;
    }
}
