// The HRESULTs of shellext/loadresult.h as the classes of the server return
// them.
#pragma once
#include <windows.h>

#include "nef/preview.h"

namespace pixmoor {

// The loader's failures, as every class of the server answers them.
HRESULT LoadFailureResult(nef::LoadFailure failure);
// A file that did not open, by the system's error code.
HRESULT OpenFailureResult(DWORD error);

}  // namespace pixmoor
