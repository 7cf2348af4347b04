// The registry's root keys that registration scripts and .reg files name,
// without Windows headers, so platform-free readers can name them too.
#pragma once

namespace win32 {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users };

}  // namespace win32
