// IPersistFile as the shell uses it on our objects: Load hands over the file
// name, nothing else is supported.
#pragma once
#include <windows.h>
#include <objidl.h>

#include <string>

namespace pixmoor {

class IPersistFileImpl : public IPersistFile {
public:
    STDMETHODIMP GetClassID(CLSID*) override { return E_NOTIMPL; }
    STDMETHODIMP IsDirty() override { return E_NOTIMPL; }
    // Keeps the name as given; the mode is ignored. S_OK (a null name is
    // kept as an empty one, which opens no file), or E_OUTOFMEMORY.
    STDMETHODIMP Load(LPCOLESTR name, DWORD mode) override;
    STDMETHODIMP Save(LPCOLESTR, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP SaveCompleted(LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }

protected:
    IPersistFileImpl() = default;
    ~IPersistFileImpl() = default;

    // UTF-16, as the shell gave it: the file is opened by this name itself
    // (win32::FileSource), so any name of any length reaches the system.
    // Empty until Load.
    std::wstring fileName;
};

}  // namespace pixmoor
