// The registry's root keys (registryrootenum.h) and, for the Win32 edges,
// the HKEY of each.
#pragma once
#include "win32/registryrootenum.h"

#ifdef _WIN32
#include <windows.h>

namespace win32 {

inline HKEY RootKey(RegistryRoot root) {
    switch (root) {
        case RegistryRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
        case RegistryRoot::CurrentUser: return HKEY_CURRENT_USER;
        case RegistryRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
        case RegistryRoot::Users: return HKEY_USERS;
    }
    return nullptr;
}

}  // namespace win32
#endif
