#include "win32/windowsversion.h"

namespace win32 {

OSVERSIONINFOA WindowsVersion() {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    // Deprecated for its manifest rule, not removed; the rule suits us.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const BOOL ok = GetVersionExA(&info);
#pragma GCC diagnostic pop
    if (!ok) {
        info = {};
        info.dwOSVersionInfoSize = sizeof info;
    }
    return info;
}

}  // namespace win32
