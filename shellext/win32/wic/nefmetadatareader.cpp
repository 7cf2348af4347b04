/*
 * Serves a fixed list of metadata items through WIC's query reader interface.
 * CreateNefMetadataReader turns one set of Exif values into a shared, immutable vector and
 * attaches it to a new COM object; a lookup by name narrows the path, searches the vector and
 * converts the item it finds to a PROPVARIANT. Enumerators share that vector by shared_ptr and
 * keep a position of their own, so they do not depend on the reader staying alive. Objects are
 * created empty, so Attach has to run before the pointer is handed out.
 */
#include "shellext/win32/wic/nefmetadatareader.h"

#include <cstring>
#include <new>
#include <string>

#include <wrl/client.h>

#include "pixmoor/identifiers.h"
#include "shellext/win32/comobject.h"
#include "win32/widetext.h"

namespace pixmoor {

namespace {

using Items = std::shared_ptr<const std::vector<shellext::MetadataItem>>;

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

HRESULT ToPropVariant(const shellext::MetadataItem& item, PROPVARIANT* out) {
    switch (item.type) {
        case shellext::MetadataType::Ascii:
            // The type is set only once the copy exists. On failure the variant still says
            // VT_EMPTY from PropVariantInit, so clearing it frees nothing.
            if (!(out->pszVal = TaskCopy(item.text))) return E_OUTOFMEMORY;
            out->vt = VT_LPSTR;
            break;
        case shellext::MetadataType::Unicode:
            if (!(out->pwszVal = TaskCopy(win32::AnsiToWide(item.text)))) return E_OUTOFMEMORY;
            out->vt = VT_LPWSTR;
            break;
        case shellext::MetadataType::UShort:
            out->vt = VT_UI2;
            out->uiVal = item.number;
            break;
        case shellext::MetadataType::URational:
            out->vt = VT_UI8;
            // A rational travels as one 64-bit integer with the numerator in the low half: 1/250
            // becomes 0x000000FA00000001.
            out->uhVal.LowPart = item.rational.numerator;
            out->uhVal.HighPart = item.rational.denominator;
            break;
    }
    return S_OK;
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
    void Attach(Items values, ULONG at) {
        items = std::move(values);
        next = at;
    }

    STDMETHODIMP Next(ULONG count, LPOLESTR* names, ULONG* fetched) override {
        // Without fetched, a caller could not tell how many strings of a partial batch it has to
        // free, so it may be null only when at most one name is asked for.
        if (!names || (count > 1 && !fetched)) return E_INVALIDARG;
        ULONG done = 0;
        try {
            for (; done < count && next < items->size(); ++done, ++next) {
                names[done] = TaskCopy(win32::AnsiToWide((*items)[next].path));
                if (!names[done]) throw std::bad_alloc();
            }
        } catch (const std::bad_alloc&) {
            // A failed call hands out nothing. The entry at done is null or was never assigned, so
            // the loop stops before it.
            for (ULONG i = 0; i < done; ++i) CoTaskMemFree(names[i]);
            if (fetched) *fetched = 0;
            return E_OUTOFMEMORY;
        }
        if (fetched) *fetched = done;
        // With 3 names left, Next(5) delivers 3 and returns S_FALSE.
        return done == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override {
        // The position never passes the end, so this cannot wrap. Comparing with the rest instead
        // of adding first keeps a huge count from overflowing: at 2 of 10, Skip(20) stops at 10
        // and returns S_FALSE.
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
    Items items;
    ULONG next = 0;
};

// GetEnumerator starts at 0, while Clone passes its current position, so a copy continues where
// the original stands and then moves independently.
HRESULT CreateNames(const Items& items, ULONG at, IEnumString** out) {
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
    *format = GUID_ContainerFormatNef;
    return S_OK;
}

STDMETHODIMP CNefMetadataReader::GetLocation(UINT capacity, WCHAR* text, UINT* length) {
    if (!length) return E_INVALIDARG;
    *length = 2;  // "/" and its terminator
    // A null text asks for the length alone. The length is already set here, so a caller whose
    // buffer is too small learns it as well.
    if (!text) return S_OK;
    if (capacity < 2) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    text[0] = L'/';
    text[1] = L'\0';
    return S_OK;
}

STDMETHODIMP CNefMetadataReader::GetMetadataByName(LPCWSTR name, PROPVARIANT* value) {
    if (!name) return E_INVALIDARG;
    // Done before the lookup, so a path that is not found still leaves the caller a variant it can
    // clear.
    if (value) PropVariantInit(value);
    try {
        std::string path;
        const shellext::MetadataItem* item = NarrowPath(name, path) ? shellext::FindMetadata(*items, path) : nullptr;
        if (!item) return WINCODEC_ERR_PROPERTYNOTFOUND;
        // A null value asks only whether the path exists.
        return value ? ToPropVariant(*item, value) : S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP CNefMetadataReader::GetEnumerator(IEnumString** names) { return CreateNames(items, 0, names); }

HRESULT CreateNefMetadataReader(const shellext::ExifValues& values, IWICMetadataQueryReader** reader) {
    if (!reader) return E_INVALIDARG;
    *reader = nullptr;
    try {
        Items items = std::make_shared<const std::vector<shellext::MetadataItem>>(shellext::MetadataItems(values));
        Microsoft::WRL::ComPtr<IWICMetadataQueryReader> made;
        HRESULT hr = ComObject<CNefMetadataReader>::Create(nullptr, IID_IWICMetadataQueryReader, &made);
        if (FAILED(hr)) return hr;
        static_cast<CNefMetadataReader*>(made.Get())->Attach(std::move(items));
        *reader = made.Detach();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace pixmoor
