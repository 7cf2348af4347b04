// The file type of .nef and its "Preview" verb (shellext/filetype.h), and
// Glimpser in "Open with" and Default apps (shellext/openwith.h), in the
// registry, with Glimpser beside the DLL.
#pragma once
#include <windows.h>

namespace pixmoor {

// A missing verb never fails registration: the result is for the caller
// to ignore.
HRESULT RegisterPreviewVerb();
// Fails when something could not be put back; the records then stay.
HRESULT UnregisterPreviewVerb();

}  // namespace pixmoor
