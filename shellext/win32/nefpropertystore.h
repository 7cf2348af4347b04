// The property handler of .nef files: the photo properties of the file, for
// the Details pane, the Details view's columns, the Properties dialog and
// the indexer. Read-only.
#pragma once
#include <windows.h>
#include <propsys.h>
#include <shobjidl.h>

#include <mutex>
#include <vector>

#include "shellext/photoproperties.h"

namespace pixmoor {

class CNefPropertyStore : public IInitializeWithStream, public IPropertyStore, public IPropertyStoreCapabilities {
public:
    IUnknown* FindInterface(REFIID iid);

    // Reads the file once; the stream is not kept. A mode with write access
    // gives STG_E_ACCESSDENIED, a second call
    // HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED), a file that is neither
    // TIFF-structured nor JPEG WINCODEC_ERR_UNKNOWNIMAGEFORMAT.
    STDMETHODIMP Initialize(IStream* stream, DWORD mode) override;

    // IPropertyStore: exactly the properties the file supplies. An index
    // past the end gives E_INVALIDARG with the key zeroed.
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
    // Registered "Both": any thread may call any method at any time, the
    // indexer's several at once.
    std::mutex guard;
    bool initialised = false;
    std::vector<shellext::PhotoValue> properties;
};

}  // namespace pixmoor
