#include "shellext/win32/neftip.h"

#include <cstring>
#include <string>
#include <vector>

#include "shellext/tipfields.h"
#include "shellext/tiptext.h"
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
    if (FAILED(SHGetMalloc(&allocator)) || !allocator) return S_OK;

    // Nothing the file or the memory does may escape to the shell.
    std::wstring wide;
    try {
        shellext::TipFields fields;
        shellext::ExtractTipFields(fileName, fields);
        fields.dateTime = shellext::FormatTipDate(fields.dateTime, OleFormatDate);
        wide = win32::AnsiToWide(shellext::BuildTipText(fields, Settings()));
    } catch (...) {
        return S_FALSE;
    }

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
