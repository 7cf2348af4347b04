// The property handler of .nef files: the photo properties of the file, for
// the Details pane, the Details view's columns and the Properties dialog.
// Read-only.
#pragma once
#include <windows.h>
#include <propsys.h>
#include <shobjidl.h>

#include <vector>

#include "shellext/photoproperties.h"

namespace pixmoor {

class CNefPropertyStore : public IInitializeWithStream, public IPropertyStore, public IPropertyStoreCapabilities {
public:
    IUnknown* FindInterface(REFIID iid);

    // Reads the file once; the stream is not kept. A second call gives
    // HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED).
    STDMETHODIMP Initialize(IStream* stream, DWORD mode) override;

    // IPropertyStore: exactly the properties the file supplies.
    STDMETHODIMP GetCount(DWORD* count) override;
    STDMETHODIMP GetAt(DWORD index, PROPERTYKEY* key) override;
    // VT_EMPTY and S_OK for a property the file does not have.
    STDMETHODIMP GetValue(REFPROPERTYKEY key, PROPVARIANT* value) override;
    STDMETHODIMP SetValue(REFPROPERTYKEY, REFPROPVARIANT) override { return STG_E_ACCESSDENIED; }
    STDMETHODIMP Commit() override { return STG_E_ACCESSDENIED; }

    // IPropertyStoreCapabilities
    STDMETHODIMP IsPropertyWritable(REFPROPERTYKEY) override { return S_FALSE; }

protected:
    CNefPropertyStore() = default;
    ~CNefPropertyStore() = default;

private:
    bool initialised = false;
    std::vector<shellext::PhotoValue> properties;
};

}  // namespace pixmoor
