// Registration of the type library embedded as TYPELIB 1.
#pragma once
#include <windows.h>

namespace pixmoor {

// The DLL's folder is the library's help folder.
HRESULT RegisterTypeLibrary(HINSTANCE module);
HRESULT UnregisterTypeLibrary(HINSTANCE module);

}  // namespace pixmoor
