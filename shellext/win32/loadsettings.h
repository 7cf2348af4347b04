// The module-wide settings snapshot: read from the registry once per
// process, on first use (never in DllMain, where the loader's lock is held),
// and only read afterwards.
#pragma once
#include "shellext/settings.h"

namespace pixmoor {

// The snapshot, read on the first call from any thread, the defaults on any
// failure; every later call, on any thread, gets the same values.
const shellext::ExtensionSettings& Settings();

}  // namespace pixmoor
