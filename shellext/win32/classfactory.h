// The one class factory of the server, parameterised by the class's create
// function. The module keeps one per class until the DLL unloads.
#pragma once
#include <windows.h>
#include <unknwn.h>

#include "shellext/win32/module.h"

namespace pixmoor {

class ClassFactory final : public IClassFactory {
public:
    explicit ClassFactory(CreateFunction create) : create_(create) {}
    ClassFactory(const ClassFactory&) = delete;
    ClassFactory& operator=(const ClassFactory&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
    STDMETHODIMP LockServer(BOOL lock) override;

private:
    ~ClassFactory() = default;

    // The module's own reference; every further one is a client's and keeps
    // the DLL loaded like a living object does.
    LONG refs_ = 1;
    CreateFunction create_;
};

}  // namespace pixmoor
