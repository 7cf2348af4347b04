// The thumbnail provider of .nef files: the extractor's picture, read from
// a shell stream, which lets the shell run it outside its own process.
#pragma once
#include <windows.h>
#include <shobjidl.h>
#include <thumbcache.h>

#include "win32/handles.h"

namespace pixmoor {

class CNefThumbnailProvider : public IInitializeWithStream, public IThumbnailProvider {
public:
    IUnknown* FindInterface(REFIID iid);

    // Keeps the stream for GetThumbnail. A second call gives
    // HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED).
    STDMETHODIMP Initialize(IStream* stream, DWORD mode) override;

    // The picture the extractor gives for a cx by cx box, as a 32-bit
    // top-down DIB section (WTSAT_RGB) that the caller owns. A file without
    // a picture gives the loader's failure (shellext/loadresult.h), a stream
    // that cannot tell its size E_FAIL.
    STDMETHODIMP GetThumbnail(UINT cx, HBITMAP* bitmap, WTS_ALPHATYPE* alpha) override;

protected:
    CNefThumbnailProvider() = default;
    ~CNefThumbnailProvider() = default;

private:
    Microsoft::WRL::ComPtr<IStream> stream;
};

}  // namespace pixmoor
