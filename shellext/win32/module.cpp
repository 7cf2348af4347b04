#include "shellext/win32/module.h"

namespace pixmoor {

namespace {

LONG lockCount = 0;

}  // namespace

void LockModule() { InterlockedIncrement(&lockCount); }

void UnlockModule() { InterlockedDecrement(&lockCount); }

// An interlocked read: any thread may be locking at the same moment.
bool ModuleLocked() { return InterlockedCompareExchange(&lockCount, 0, 0) != 0; }

Module& TheModule() {
    static Module module;
    return module;
}

}  // namespace pixmoor
