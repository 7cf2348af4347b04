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

    // E_POINTER for a null out pointer, as every method here; S_FALSE when
    // reading the file failed by exception; S_OK otherwise, with text from
    // the shell's allocator.
    STDMETHODIMP GetInfoTip(DWORD flags, PWSTR* text) override;
    STDMETHODIMP GetInfoFlags(DWORD* flags) override;

protected:
    CNefTip() = default;
    ~CNefTip() = default;
};

}  // namespace pixmoor
