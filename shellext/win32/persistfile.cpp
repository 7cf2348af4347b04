#include "shellext/win32/persistfile.h"

#include <cstring>
#include <cwchar>

namespace pixmoor {

void NameToAnsi(const wchar_t* name, char (&out)[kFileNameBytes]) {
    out[0] = '\0';
    if (!name) return;
    const size_t length = std::wcslen(name);
    if (length >= kFileNameBytes) return;  // even a one-byte code page cannot fit it

    // Twice the characters is room for any double-byte code page.
    char buffer[2 * kFileNameBytes];
    BOOL lossy = FALSE;
    int written = WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, name, int(length) + 1, buffer,
                                      int(sizeof buffer), nullptr, &lossy);
    if (written == 0 && GetLastError() == ERROR_INVALID_PARAMETER) {
        // UTF-8 and a few other code pages take neither flag; they are
        // exact for every name anyway.
        lossy = FALSE;
        written = WideCharToMultiByte(CP_THREAD_ACP, 0, name, int(length) + 1, buffer, int(sizeof buffer), nullptr,
                                      nullptr);
    }
    if (written <= 0 || lossy || size_t(written) > kFileNameBytes) return;
    std::memcpy(out, buffer, size_t(written));
    out[kFileNameBytes - 1] = '\0';
}

STDMETHODIMP IPersistFileImpl::Load(LPCOLESTR name, DWORD) {
    NameToAnsi(name, fileName);
    return S_OK;
}

}  // namespace pixmoor
