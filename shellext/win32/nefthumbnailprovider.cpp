/*
 * Gives the shell a thumbnail of a file handed over as a stream. Initialize keeps a reference to
 * the stream, and that pointer being set is also the mark of an initialised object. GetThumbnail
 * reads through it and draws with the shared DrawThumbnail at 32 bits per pixel.
 */
#include "shellext/win32/nefthumbnailprovider.h"

#include <cstdint>
#include <new>

#include "shellext/win32/drawthumbnail.h"
#include "shellext/win32/streamsource.h"

namespace pixmoor {

IUnknown* CNefThumbnailProvider::FindInterface(REFIID iid) {
    if (IsEqualIID(iid, IID_IInitializeWithStream)) return static_cast<IInitializeWithStream*>(this);
    if (IsEqualIID(iid, __uuidof(IThumbnailProvider))) return static_cast<IThumbnailProvider*>(this);
    return nullptr;
}

STDMETHODIMP CNefThumbnailProvider::Initialize(IStream* newStream, DWORD) {
    if (stream) return HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED);
    if (!newStream) return E_INVALIDARG;
    stream = newStream;  // adds the reference that is kept
    return S_OK;
}

STDMETHODIMP CNefThumbnailProvider::GetThumbnail(UINT cx, HBITMAP* bitmap, WTS_ALPHATYPE* alpha) {
    if (!bitmap) return E_POINTER;
    *bitmap = nullptr;
    // Stays unknown on every failure below; the real type is set only once there is a bitmap.
    if (alpha) *alpha = WTSAT_UNKNOWN;
    if (!stream) return E_UNEXPECTED;
    if (cx == 0) return E_INVALIDARG;
    // The box is signed, so a larger cx is capped: 3000000000 becomes 2147483647 instead of a
    // negative size.
    const int32_t box = cx > UINT(INT32_MAX) ? INT32_MAX : int32_t(cx);

    // Nothing the file, the stream or the memory does may escape to the shell.
    try {
        StreamSource bytes(stream.Get());
        if (!bytes.valid()) return E_FAIL;
        pmstd::ifstream in(bytes);
        const HRESULT drawn = DrawThumbnail(in, box, box, bitmap, 32);
        if (FAILED(drawn)) return drawn;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
    // Tells the shell to ignore the alpha bytes, which are opaque throughout.
    if (alpha) *alpha = WTSAT_RGB;
    return S_OK;
}

}  // namespace pixmoor
