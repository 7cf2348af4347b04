// The module handle of pixmoorc, recorded by its entry point: the dialog
// resource and the registered path both come from it.
#pragma once
#include <windows.h>

namespace cpl {

HINSTANCE AppletModule();

}  // namespace cpl
