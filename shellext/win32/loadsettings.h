// The module-wide settings snapshot: read from the registry once, when the
// DLL is loaded into a process, and only read afterwards.
#pragma once
#include "shellext/settings.h"

namespace pixmoor {

// Called from DllMain on process attach; falls back to the defaults on any
// failure.
void LoadSettings();

const shellext::ExtensionSettings& Settings();

}  // namespace pixmoor
