// The HKEY of each of the registry's root keys (registry/root.h), for the
// Win32 edges.
#pragma once
#include "registry/root.h"

#ifdef _WIN32
#include <windows.h>

namespace win32 {

using RegistryRoot = reg::Root;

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
