#include "shellext/win32/wic/nefmetadatareader.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <wrl/client.h>

#include "pixmoor/identifiers.h"
#include "shellext/win32/comobject.h"
#include "win32/widetext.h"

namespace pixmoor {

namespace {

using Names = std::shared_ptr<const std::vector<std::string>>;

// A copy in memory from the COM allocator, which the caller frees.
template <class Char>
Char* TaskCopy(const std::basic_string<Char>& text) {
    // The extra element is the terminator that c_str() supplies: "abc" takes 4 bytes as char and 8
    // as Windows' two-byte wchar_t.
    const size_t bytes = (text.size() + 1) * sizeof(Char);
    auto* copy = static_cast<Char*>(CoTaskMemAlloc(bytes));
    if (copy) std::memcpy(copy, text.c_str(), bytes);
    return copy;
}

// Query paths are ASCII; anything else names nothing here.
bool NarrowPath(LPCWSTR wide, std::string& out) {
    for (; *wide; ++wide) {
        // The test has to come before the cast: U+0141 cut to 8 bits would turn into 'A' and could
        // match an unrelated path.
        if (*wide >= 0x80) return false;
        out += char(*wide);
    }
    return true;
}

// The paths of a reader, for GetEnumerator.
class CNefMetadataNames : public IEnumString {
public:
    IUnknown* FindInterface(REFIID iid) {
        return IsEqualIID(iid, IID_IEnumString) ? static_cast<IEnumString*>(this) : nullptr;
    }
    void Attach(Names values, ULONG at) {
        items = std::move(values);
        next = at;
    }

    STDMETHODIMP Next(ULONG count, LPOLESTR* names, ULONG* fetched) override {
        if (!names || (count > 1 && !fetched)) return E_INVALIDARG;
        ULONG done = 0;
        try {
            for (; done < count && next < items->size(); ++done, ++next) {
                names[done] = TaskCopy(win32::AnsiToWide((*items)[next]));
                if (!names[done]) throw std::bad_alloc();
            }
        } catch (const std::bad_alloc&) {
            for (ULONG i = 0; i < done; ++i) CoTaskMemFree(names[i]);
            if (fetched) *fetched = 0;
            return E_OUTOFMEMORY;
        }
        if (fetched) *fetched = done;
        return done == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override {
        const size_t left = items->size() - next;
        next += ULONG(count < left ? count : left);
        return count <= left ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override {
        next = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumString** copy) override;

protected:
    CNefMetadataNames() = default;
    ~CNefMetadataNames() = default;

private:
    Names items;
    ULONG next = 0;
};

HRESULT CreateNames(const Names& items, ULONG at, IEnumString** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    Microsoft::WRL::ComPtr<IEnumString> names;
    HRESULT hr = ComObject<CNefMetadataNames>::Create(nullptr, IID_IEnumString, &names);
    if (FAILED(hr)) return hr;
    static_cast<CNefMetadataNames*>(names.Get())->Attach(items, at);
    *out = names.Detach();
    return S_OK;
}

STDMETHODIMP CNefMetadataNames::Clone(IEnumString** copy) { return CreateNames(items, next, copy); }

}  // namespace

IUnknown* CNefMetadataReader::FindInterface(REFIID iid) {
    return IsEqualIID(iid, IID_IWICMetadataQueryReader) ? static_cast<IWICMetadataQueryReader*>(this) : nullptr;
}

STDMETHODIMP CNefMetadataReader::GetContainerFormat(GUID* format) {
    if (!format) return E_INVALIDARG;
    if (location == "/") {
        *format = GUID_ContainerFormatNef;
        return S_OK;
    }
    const std::optional<shellext::QueryTarget> at = shellext::ResolveQueryPath(*blocks, location);
    *format = at && at->block->kind == shellext::BlockKind::Exif ? kMetadataFormatExif : kMetadataFormatIfd;
    return S_OK;
}

STDMETHODIMP CNefMetadataReader::GetLocation(UINT capacity, WCHAR* text, UINT* length) {
    if (!length) return E_INVALIDARG;
    const std::wstring wide = win32::AnsiToWide(location);
    *length = UINT(wide.size() + 1);
    if (!text) return S_OK;
    if (capacity < *length) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(text, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    return S_OK;
}

STDMETHODIMP CNefMetadataReader::GetMetadataByName(LPCWSTR name, PROPVARIANT* value) {
    if (!name) return E_INVALIDARG;
    if (value) PropVariantInit(value);
    try {
        std::string path = location == "/" ? std::string() : location;
        if (!NarrowPath(name, path)) return WINCODEC_ERR_PROPERTYNOTFOUND;
        const std::optional<shellext::QueryTarget> target = shellext::ResolveQueryPath(*blocks, path);
        if (!target) return WINCODEC_ERR_PROPERTYNOTFOUND;
        // A null value asks only whether the path exists.
        if (!value) return S_OK;
        if (target->entry) return EntryToPropVariant(*target->entry, value);
        IWICMetadataQueryReader* below = nullptr;
        const HRESULT hr = CreateNefMetadataReader(blocks, shellext::BlockLocation(target->block->kind), &below);
        if (FAILED(hr)) return hr;
        value->vt = VT_UNKNOWN;
        value->punkVal = below;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP CNefMetadataReader::GetEnumerator(IEnumString** names) {
    try {
        return CreateNames(std::make_shared<const std::vector<std::string>>(shellext::QueryPaths(*blocks, location)),
                           0, names);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CreateNefMetadataReader(const SharedBlocks& blocks, const std::string& location,
                                IWICMetadataQueryReader** reader) {
    if (!reader) return E_INVALIDARG;
    *reader = nullptr;
    if (!blocks) return WINCODEC_ERR_PROPERTYNOTFOUND;
    try {
        Microsoft::WRL::ComPtr<IWICMetadataQueryReader> made;
        HRESULT hr = ComObject<CNefMetadataReader>::Create(nullptr, IID_IWICMetadataQueryReader, &made);
        if (FAILED(hr)) return hr;
        static_cast<CNefMetadataReader*>(made.Get())->Attach(blocks, location);
        *reader = made.Detach();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace pixmoor
