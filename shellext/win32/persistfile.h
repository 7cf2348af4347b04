// IPersistFile as the shell uses it on our objects: Load hands over the file
// name, nothing else is supported.
#pragma once
#include <windows.h>
#include <objidl.h>

namespace pixmoor {

constexpr size_t kFileNameBytes = MAX_PATH;  // 259 bytes and the terminator

// The 8-bit form of name in the calling thread's ANSI code page. A name that
// has no exact 8-bit form or does not fit leaves out empty: a shortened or
// approximated name could open a different file.
void NameToAnsi(const wchar_t* name, char (&out)[kFileNameBytes]);

class IPersistFileImpl : public IPersistFile {
public:
    STDMETHODIMP GetClassID(CLSID*) override { return E_NOTIMPL; }
    STDMETHODIMP IsDirty() override { return E_NOTIMPL; }
    // The mode is ignored; always S_OK.
    STDMETHODIMP Load(LPCOLESTR name, DWORD mode) override;
    STDMETHODIMP Save(LPCOLESTR, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP SaveCompleted(LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }

protected:
    IPersistFileImpl() = default;
    ~IPersistFileImpl() = default;

    // Empty until Load; zero-terminated.
    char fileName[kFileNameBytes] = {};
};

}  // namespace pixmoor
