// The server's module: its instance handle and the lock count that decides
// whether the DLL may be unloaded. Every living object and class factory,
// and every LockServer(TRUE), holds one lock.
#pragma once
#include <windows.h>

namespace pixmoor {

void LockModule();
void UnlockModule();
bool ModuleLocked();

// The DLL's instance handle, recorded by DllMain.
class Module {
public:
    void Init(HINSTANCE instance) { instance_ = instance; }
    HINSTANCE Instance() const { return instance_; }

private:
    HINSTANCE instance_ = nullptr;
};

// The one module of the DLL.
Module& TheModule();

}  // namespace pixmoor
