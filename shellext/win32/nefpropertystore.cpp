/*
 * Serves a file's photo properties to the property system from a list that is built once.
 * Initialize reads the EXIF values from the stream and turns them into that list; GetCount, GetAt
 * and GetValue answer from it under the same mutex, without going back to the file. Before a
 * successful Initialize the list is empty, so the count is 0 and GetValue gives VT_EMPTY.
 */
#include "shellext/win32/nefpropertystore.h"

#include <cstring>
#include <new>
#include <string>
#include <variant>

#include "shellext/tipfields.h"
#include "shellext/win32/loadresult.h"
#include "shellext/win32/propertykeys.h"
#include "shellext/win32/streamsource.h"
#include "win32/widetext.h"

namespace pixmoor {

namespace {

// A key is the pair of a format GUID and a number within it; different properties can share either
// half, so both must match.
bool SameKey(const PROPERTYKEY& a, const PROPERTYKEY& b) { return a.pid == b.pid && IsEqualGUID(a.fmtid, b.fmtid); }

// The value as the property system's types have it; strings in memory from
// the COM allocator, which the caller frees with PropVariantClear.
HRESULT ToPropVariant(const shellext::PropertyValue& value, PROPVARIANT* out) {
    // VT_EMPTY comes first and vt changes only once its value is ready, so a failed allocation
    // leaves something that PropVariantClear can take.
    PropVariantInit(out);
    if (const std::string* text = std::get_if<std::string>(&value)) {
        const std::wstring wide = win32::AnsiToWide(*text);
        // Counts the terminator: a text of 5 characters needs (5 + 1) * 2 = 12 bytes, as wchar_t
        // has two bytes on Windows.
        const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
        auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
        if (!copy) return E_OUTOFMEMORY;
        std::memcpy(copy, wide.c_str(), bytes);
        out->vt = VT_LPWSTR;
        out->pwszVal = copy;
    } else if (const uint8_t* byte = std::get_if<uint8_t>(&value)) {
        out->vt = VT_UI1;
        out->bVal = *byte;
    } else if (const uint16_t* u16 = std::get_if<uint16_t>(&value)) {
        out->vt = VT_UI2;
        out->uiVal = *u16;
    } else if (const uint32_t* u32 = std::get_if<uint32_t>(&value)) {
        out->vt = VT_UI4;
        out->ulVal = *u32;
    } else if (const double* real = std::get_if<double>(&value)) {
        out->vt = VT_R8;
        out->dblVal = *real;
    } else if (const shellext::FileTime* time = std::get_if<shellext::FileTime>(&value)) {
        out->vt = VT_FILETIME;
        // FILETIME holds the 64-bit count as two halves: ticks of 0x0000000500000007 give a low
        // part of 7 and a high part of 5.
        out->filetime.dwLowDateTime = DWORD(time->ticks & 0xFFFFFFFFu);
        out->filetime.dwHighDateTime = DWORD(time->ticks >> 32);
    }
    return S_OK;
}

// The camera's wall-clock time as UTC, by this machine's time zone rules for
// that date (its own summer or winter offset).
std::optional<shellext::FileTime> SystemLocalToUtc(shellext::FileTime local) {
    const FILETIME wall{DWORD(local.ticks & 0xFFFFFFFFu), DWORD(local.ticks >> 32)};
    SYSTEMTIME localTime{}, utcTime{};
    FILETIME utc{};
    // The null zone means the machine's current one. The way through SYSTEMTIME applies the offset
    // of the date itself, where LocalFileTimeToFileTime would apply today's: under Central
    // European rules 14:00 becomes 12:00 UTC in June but 13:00 in January. A step that fails gives
    // no time at all.
    if (!FileTimeToSystemTime(&wall, &localTime) || !TzSpecificLocalTimeToSystemTime(nullptr, &localTime, &utcTime) ||
        !SystemTimeToFileTime(&utcTime, &utc))
        return std::nullopt;
    // Widened before the shift, because shifting a 32-bit DWORD by 32 bits is undefined.
    return shellext::FileTime{(uint64_t(utc.dwHighDateTime) << 32) | utc.dwLowDateTime};
}

}  // namespace

IUnknown* CNefPropertyStore::FindInterface(REFIID iid) {
    if (IsEqualIID(iid, IID_IInitializeWithStream)) return static_cast<IInitializeWithStream*>(this);
    if (IsEqualIID(iid, IID_IPropertyStore)) return static_cast<IPropertyStore*>(this);
    if (IsEqualIID(iid, IID_IPropertyStoreCapabilities)) return static_cast<IPropertyStoreCapabilities*>(this);
    return nullptr;
}

STDMETHODIMP CNefPropertyStore::Initialize(IStream* stream, DWORD mode) {
    // A read-only handler says so to a caller that means to write.
    if (mode & (STGM_WRITE | STGM_READWRITE)) return STG_E_ACCESSDENIED;
    if (!stream) return E_INVALIDARG;
    // Held during the whole read: a second Initialize waits for the outcome of the first, and the
    // getters see either the empty list or the complete one.
    std::lock_guard<std::mutex> hold(guard);
    if (initialised) return HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED);
    // Nothing the file or the memory does may escape to the shell.
    try {
        StreamSource bytes(stream);
        if (!bytes.valid()) return E_FAIL;
        pmstd::ifstream in(bytes);
        shellext::ExifValues values;
        if (!shellext::ReadExifValues(in, values)) return LoadFailureResult(nef::LoadFailure::NotTiff);
        properties = shellext::PhotoProperties(values, SystemLocalToUtc);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
    // Set only when the list is in place, so a failed attempt leaves the object open to another
    // Initialize.
    initialised = true;
    return S_OK;
}

STDMETHODIMP CNefPropertyStore::GetCount(DWORD* count) {
    if (!count) return E_POINTER;
    std::lock_guard<std::mutex> hold(guard);
    *count = DWORD(properties.size());
    return S_OK;
}

STDMETHODIMP CNefPropertyStore::GetAt(DWORD index, PROPERTYKEY* key) {
    if (!key) return E_POINTER;
    std::lock_guard<std::mutex> hold(guard);
    // The index is unsigned, so this one test is enough; with an empty list it refuses index 0
    // too.
    if (index >= properties.size()) {
        *key = PROPERTYKEY{};
        return E_INVALIDARG;
    }
    *key = KeyOf(properties[index].property);
    return S_OK;
}

STDMETHODIMP CNefPropertyStore::GetValue(REFPROPERTYKEY key, PROPVARIANT* value) {
    if (!value) return E_POINTER;
    // Init rather than Clear, since the caller's memory may hold no valid value to free. It is
    // also the answer when the search below finds nothing.
    PropVariantInit(value);
    std::lock_guard<std::mutex> hold(guard);
    for (const shellext::PhotoValue& property : properties) {
        if (SameKey(KeyOf(property.property), key)) return ToPropVariant(property.value, value);
    }
    return S_OK;
}

}  // namespace pixmoor
