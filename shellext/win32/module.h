// The server's module: the class table, the lock count that decides whether
// the DLL may be unloaded, and the class factories made on first request.
#pragma once
#include <windows.h>
#include <objbase.h>

#include <cstddef>

namespace pixmoor {

// Makes a new object: plain when outer is null, else aggregated by outer.
using CreateFunction = HRESULT (*)(IUnknown* outer, REFIID iid, void** out);

struct ClassEntry {
    const CLSID* clsid;
    CreateFunction create;
    UINT registryScript;     // REGISTRY resource run at (un)registration
    IClassFactory* factory;  // made on first request, released at unload
};

class Module {
public:
    void Init(HINSTANCE instance, ClassEntry* classes, size_t count);
    void Term();

    HINSTANCE Instance() const { return instance_; }
    const ClassEntry* Classes() const { return classes_; }
    size_t ClassCount() const { return classCount_; }

    void Lock();
    void Unlock();
    LONG LockCount();

    // The factory of a class of the table, queried for iid.
    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out);

private:
    HINSTANCE instance_ = nullptr;
    ClassEntry* classes_ = nullptr;
    size_t classCount_ = 0;
    CRITICAL_SECTION section_;
    bool initialised_ = false;
    LONG lockCount_ = 0;
};

// The one module of the DLL.
Module& TheModule();

}  // namespace pixmoor
