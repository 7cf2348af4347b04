// Glimpser's start, window and message loop.
#pragma once
#include <windows.h>

namespace viewer {

// Runs the program for the command line the platform handed to WinMain;
// returns the exit code, 0 in every case.
int RunGlimpser(HINSTANCE instance, const char* commandLine, int show);

}  // namespace viewer
