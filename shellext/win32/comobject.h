// The final form of every COM class of the server. A class T derives from
// its interfaces and says which it answers through
//
//     IUnknown* FindInterface(REFIID iid);   // no reference added
//
// ComObject<T> supplies IUnknown for all of them: a reference count kept
// with interlocked operations and, when the object is aggregated, the
// delegation of every interface's IUnknown to the outer object. Each living
// object holds one lock on the module.
#pragma once
#include <windows.h>
#include <unknwn.h>

#include <new>

#include "shellext/win32/module.h"

namespace pixmoor {

template <class T>
class ComObject final : public T {
public:
    // The class factory's create function.
    static HRESULT Create(IUnknown* outer, REFIID iid, void** out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer && !IsEqualIID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
        ComObject* object = new (std::nothrow) ComObject(outer);
        if (!object) return E_OUTOFMEMORY;
        // A reference of our own across the query, so that a refused
        // interface frees the object again.
        object->inner_.AddRef();
        HRESULT hr = object->inner_.QueryInterface(iid, out);
        object->inner_.Release();
        return hr;
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return controlling_->QueryInterface(iid, out); }
    STDMETHODIMP_(ULONG) AddRef() override { return controlling_->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return controlling_->Release(); }

private:
    // The object's own IUnknown: its identity and the owner of its count.
    // An outer object holds this one; a plain object routes every call here.
    class Inner final : public IUnknown {
    public:
        explicit Inner(ComObject* owner) : owner_(owner) {}

        STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
            if (!out) return E_POINTER;
            IUnknown* found = IsEqualIID(iid, IID_IUnknown) ? this : owner_->FindInterface(iid);
            *out = found;
            if (!found) return E_NOINTERFACE;
            // Through the interface, so that an aggregated object counts
            // the reference on its outer object.
            found->AddRef();
            return S_OK;
        }
        STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&refs_)); }
        STDMETHODIMP_(ULONG) Release() override {
            LONG count = InterlockedDecrement(&refs_);
            if (count == 0) delete owner_;
            return ULONG(count);
        }

    private:
        ComObject* owner_;
        LONG refs_ = 0;
    };

    explicit ComObject(IUnknown* outer) : inner_(this), controlling_(outer ? outer : &inner_) { LockModule(); }
    ~ComObject() { UnlockModule(); }

    Inner inner_;
    IUnknown* controlling_;
};

}  // namespace pixmoor
