// The registry's root keys that registration scripts and .reg files name.
// The enum is platform-free, for the readers of those files; the HKEY of
// each is for the Win32 edges.
#pragma once

namespace win32 {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users };

}  // namespace win32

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
