// The thumbnail handler of .nef files: the smallest or largest embedded
// picture of the file, scaled into the size the shell asks for.
#pragma once
#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <atomic>
#include <cstdint>

#include "shellext/win32/persistfile.h"

namespace pixmoor {

class CNefExtractor : public IExtractImage2, public IPersistFileImpl, public IRunnableTask {
public:
    IUnknown* FindInterface(REFIID iid);

    // IExtractImage. A null out pointer gives E_POINTER, and nothing changes.
    STDMETHODIMP GetLocation(LPWSTR path, DWORD pathSize, DWORD* priority, const SIZE* size, DWORD depth,
                             DWORD* flags) override;
    // S_OK exactly when *bitmap is a thumbnail; a file that does not open
    // gives the system's reason, one without a picture the loader's failure
    // (shellext/loadresult.h).
    STDMETHODIMP Extract(HBITMAP* bitmap) override;
    // IExtractImage2: the file's last write time, so that the shell's cache
    // notices a changed file. S_FALSE when caching is off; the system's
    // reason when the file does not open.
    STDMETHODIMP GetDateStamp(FILETIME* stamp) override;

    // IRunnableTask: the task is Extract itself; only its state is reported.
    STDMETHODIMP Run() override { return S_OK; }
    STDMETHODIMP Kill(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP Suspend() override { return E_NOTIMPL; }
    STDMETHODIMP Resume() override { return E_NOTIMPL; }
    STDMETHODIMP_(ULONG) IsRunning() override { return taskState.load(); }

protected:
    CNefExtractor() = default;
    ~CNefExtractor() = default;

private:
    HRESULT MakeThumbnail(HBITMAP* bitmap);

    int32_t width = 0;  // the box; 0 until GetLocation gives a size
    int32_t height = 0;
    // Read by IsRunning from any thread while Extract runs.
    std::atomic<ULONG> taskState{IRTIR_TASK_NOT_RUNNING};
};

}  // namespace pixmoor
