// The name of a Windows version, for "Windows %s or newer is required.".
#pragma once
#include <string>

namespace installer {

// platform: 1 for Windows 95/98/Me, 2 for NT; v: major * 100 + minor.
std::string windowsVersionName(int platform, int v);

// Whether the running system is at least the product's minimum for its
// platform. Other platforms pass: nothing is known about them.
bool versionAccepted(int platform, int running, int minWin9x, int minNt);

}  // namespace installer
