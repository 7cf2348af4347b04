// The registry's root keys that registration scripts and .reg files name,
// without Windows headers, so platform-free readers can name them too;
// win32/registryroot.h gives each its HKEY.
#pragma once

namespace reg {

enum class Root { ClassesRoot, CurrentUser, LocalMachine, Users };

}  // namespace reg
