// The frame's metadata query reader: the property store's values under the
// query paths programs use for TIFF-structured files, as typed PROPVARIANTs.
// Read-only; it holds its values and no stream.
#pragma once
#include <windows.h>
#include <wincodec.h>

#include <memory>
#include <vector>

#include "shellext/nefframe.h"

namespace pixmoor {

class CNefMetadataReader : public IWICMetadataQueryReader {
public:
    IUnknown* FindInterface(REFIID iid);
    void Attach(std::shared_ptr<const std::vector<shellext::MetadataItem>> values) { items = std::move(values); }

    // Our container format.
    STDMETHODIMP GetContainerFormat(GUID* format) override;
    // "/", the root.
    STDMETHODIMP GetLocation(UINT capacity, WCHAR* text, UINT* length) override;
    // WINCODEC_ERR_PROPERTYNOTFOUND for a path the file has no value under.
    STDMETHODIMP GetMetadataByName(LPCWSTR name, PROPVARIANT* value) override;
    // The paths that have values.
    STDMETHODIMP GetEnumerator(IEnumString** names) override;

protected:
    CNefMetadataReader() = default;
    ~CNefMetadataReader() = default;

private:
    std::shared_ptr<const std::vector<shellext::MetadataItem>> items;
};

// A reader of the values of one reading of a file.
HRESULT CreateNefMetadataReader(const shellext::ExifValues& values, IWICMetadataQueryReader** reader);

}  // namespace pixmoor
