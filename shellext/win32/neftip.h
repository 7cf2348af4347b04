// The info tip handler of .nef files: a few EXIF facts, one per line, as
// the user's settings choose them.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include "shellext/win32/persistfile.h"

namespace pixmoor {

class CNefTip : public IQueryInfo, public IPersistFileImpl {
public:
    IUnknown* FindInterface(REFIID iid);

    // S_OK with text from the shell's allocator; E_POINTER for a null out
    // pointer, as every method here. A file that does not open gives the
    // system's reason, one that is neither TIFF-structured nor JPEG
    // WINCODEC_ERR_UNKNOWNIMAGEFORMAT, memory running out E_OUTOFMEMORY,
    // anything else thrown E_UNEXPECTED.
    STDMETHODIMP GetInfoTip(DWORD flags, PWSTR* text) override;
    STDMETHODIMP GetInfoFlags(DWORD* flags) override;

protected:
    CNefTip() = default;
    ~CNefTip() = default;
};

}  // namespace pixmoor
