// Dialog 102, "Pixmoor Settings": the settings list bound to its check boxes
// and to the per-user settings key.
#pragma once
#include <windows.h>

namespace cpl {

// Runs the dialog modally, owned by owner; returns when it has closed.
void RunSettingsDialog(HINSTANCE module, HWND owner);

}  // namespace cpl
