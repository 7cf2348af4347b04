// Glimpser's start, window and message loop.
#pragma once
#include <windows.h>

namespace viewer {

// Runs the program for its whole command line (GetCommandLineW, the
// program's name first); returns the exit code, 0 in every case.
int RunGlimpser(HINSTANCE instance, const wchar_t* commandLine, int show);

}  // namespace viewer
