/*
 * Builds the shell's info tip for a file known by its name. GetInfoTip opens the file that Load
 * named, extracts the fields, puts the date into the user's format and joins the fields as the
 * settings choose. The text is then copied into memory from the shell's allocator, which the
 * caller frees.
 */
#include "shellext/win32/neftip.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "shellext/tipfields.h"
#include "shellext/tiptext.h"
#include "shellext/win32/loadresult.h"
#include "win32/filesource.h"
#include "win32/handles.h"
#include "shellext/win32/loadsettings.h"
#include "shellext/win32/oledate.h"
#include "win32/widetext.h"

namespace pixmoor {

IUnknown* CNefTip::FindInterface(REFIID iid) {
    if (IsEqualIID(iid, IID_IQueryInfo)) return static_cast<IQueryInfo*>(this);
    if (IsEqualIID(iid, IID_IPersistFile)) return static_cast<IPersistFile*>(this);
    return nullptr;
}

STDMETHODIMP CNefTip::GetInfoTip(DWORD, PWSTR* text) {
    if (!text) return E_POINTER;
    *text = nullptr;

    Microsoft::WRL::ComPtr<IMalloc> allocator;
    // Fetched before the file is opened, so that without an allocator nothing is read in vain.
    HRESULT hr = SHGetMalloc(&allocator);
    if (FAILED(hr)) return hr;
    if (!allocator) return E_OUTOFMEMORY;

    // Nothing the file or the memory does may escape to the shell.
    std::wstring wide;
    try {
        win32::FileSource file(fileName);
        if (!file.valid()) return OpenFailureResult(file.error());
        pmstd::ifstream in(file);
        shellext::TipFields fields;
        if (!shellext::ExtractTipFields(in, fields)) return LoadFailureResult(nef::LoadFailure::NotTiff);
        // Has to come before BuildTipText, which takes the date from the fields as it finds it
        // there.
        fields.dateTime = shellext::FormatTipDate(fields.dateTime, OleFormatDate);
        wide = win32::AnsiToWide(shellext::BuildTipText(fields, Settings()));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }

    // Counts the terminator, so even an empty text allocates 2 bytes and gives the caller an empty
    // string rather than null.
    const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    auto* copy = static_cast<wchar_t*>(allocator->Alloc(bytes));
    if (!copy) return E_OUTOFMEMORY;
    std::memcpy(copy, wide.c_str(), bytes);
    *text = copy;
    return S_OK;
}

STDMETHODIMP CNefTip::GetInfoFlags(DWORD* flags) {
    if (!flags) return E_POINTER;
    *flags = 0;
    return S_OK;
}

}  // namespace pixmoor
