#include "shellext/win32/module.h"

#include <new>

#include "shellext/win32/classfactory.h"

namespace pixmoor {

Module& TheModule() {
    static Module module;
    return module;
}

void Module::Init(HINSTANCE instance, ClassEntry* classes, size_t count) {
    instance_ = instance;
    classes_ = classes;
    classCount_ = count;
    InitializeCriticalSection(&section_);
    initialised_ = true;
}

void Module::Term() {
    if (!initialised_) return;
    for (size_t i = 0; i < classCount_; ++i) {
        if (classes_[i].factory) {
            classes_[i].factory->Release();
            classes_[i].factory = nullptr;
        }
    }
    DeleteCriticalSection(&section_);
    initialised_ = false;
}

void Module::Lock() {
    EnterCriticalSection(&section_);
    ++lockCount_;
    LeaveCriticalSection(&section_);
}

void Module::Unlock() {
    EnterCriticalSection(&section_);
    --lockCount_;
    LeaveCriticalSection(&section_);
}

LONG Module::LockCount() {
    EnterCriticalSection(&section_);
    LONG count = lockCount_;
    LeaveCriticalSection(&section_);
    return count;
}

HRESULT Module::GetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    for (size_t i = 0; i < classCount_; ++i) {
        ClassEntry& entry = classes_[i];
        if (!IsEqualCLSID(clsid, *entry.clsid)) continue;

        // Two threads asking at once must end up with one factory.
        EnterCriticalSection(&section_);
        if (!entry.factory) entry.factory = new (std::nothrow) ClassFactory(entry.create);
        IClassFactory* factory = entry.factory;
        LeaveCriticalSection(&section_);

        if (!factory) return E_OUTOFMEMORY;
        return factory->QueryInterface(iid, out);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

}  // namespace pixmoor
