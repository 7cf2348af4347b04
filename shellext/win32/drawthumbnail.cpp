#include "shellext/win32/drawthumbnail.h"

#include <new>

#include "nef/thumbnail.h"
#include "shellext/win32/loadresult.h"
#include "win32/dib.h"

namespace pixmoor {

HRESULT DrawThumbnail(pmstd::istream& in, int32_t width, int32_t height, HBITMAP* bitmap, int bitsPerPixel) {
    *bitmap = nullptr;
    const nef::Picture fitted = nef::LoadPicture(in, nef::ThumbnailRequest(width, height));
    if (fitted.failure != nef::LoadFailure::None) return LoadFailureResult(fitted.failure);

    // Exactly the fitted size: the shell centres it in its own box.
    win32::MemoryDc dc;
    const int32_t fitWidth = fitted.fit.width, fitHeight = fitted.fit.height;
    void* bits = nullptr;
    win32::Bitmap thumbnail(win32::CreateDib(dc.get(), fitWidth, fitHeight, &bits, bitsPerPixel));
    if (!thumbnail) return E_OUTOFMEMORY;
    try {
        if (!nef::ReduceInto(fitted, win32::DibTarget(bits, fitWidth, fitHeight, bitsPerPixel))) return E_FAIL;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    *bitmap = thumbnail.release();
    return S_OK;
}

}  // namespace pixmoor
