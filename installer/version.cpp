#include "installer/version.h"

namespace installer {

namespace {

struct NtName {
    int from, to;  // major * 100 + minor, inclusive
    const char* name;
};

// NT versions by number. 6.1 is Windows 7 (7.x never shipped); Windows 10
// and 11 both report 10.0 and are named "10".
constexpr NtName kNtNames[] = {
    {300, 399, "NT 3.51"}, {400, 499, "NT 4.0"}, {500, 500, "2000"}, {501, 599, "XP"}, {600, 600, "Vista"},
    {601, 601, "7"},       {602, 602, "8"},      {603, 603, "8.1"},  {1000, 1099, "10"},
};

}  // namespace

std::string windowsVersionName(int platform, int v) {
    if (platform == 1 && v < 500) {
        switch (v % 100) {
            case 0: return "95";
            case 10: return "98";
            case 90: return "Me";
            default: return "??";
        }
    }
    if (platform != 1 && platform != 2) return "??";
    for (const NtName& n : kNtNames)
        if (v >= n.from && v <= n.to) return n.name;
    // Versions after those named: the number itself, as "12" or "12.1".
    if (v >= 1100) return std::to_string(v / 100) + (v % 100 ? "." + std::to_string(v % 100) : "");
    return "??";
}

bool versionAccepted(int platform, int running, int minWin9x, int minNt) {
    if (platform == 1) return running >= minWin9x;
    if (platform == 2) return running >= minNt;
    return true;
}

}  // namespace installer
