/*
 * Loads a picture from a stream for the requested box and draws it, reduced, into a new bitmap
 * that the caller then owns. Running out of memory while loading throws std::bad_alloc, while
 * another load failure, or a bitmap that cannot be made or filled, returns null.
 */
#include "shellext/win32/drawthumbnail.h"

#include <new>

#include "nef/thumbnail.h"
#include "win32/dib.h"

namespace pixmoor {

HBITMAP DrawThumbnail(pmstd::istream& in, int32_t width, int32_t height, int bitsPerPixel) {
    const nef::Picture fitted = nef::LoadPicture(in, nef::ThumbnailRequest(width, height));
    if (fitted.failure == nef::LoadFailure::OutOfMemory) throw std::bad_alloc();
    if (fitted.failure != nef::LoadFailure::None) return nullptr;

    // Exactly the fitted size: the shell centres it in its own box.
    win32::MemoryDc dc;
    const int32_t fitWidth = fitted.fit.width, fitHeight = fitted.fit.height;
    void* bits = nullptr;
    win32::Bitmap thumbnail(win32::CreateDib(dc.get(), fitWidth, fitHeight, &bits, bitsPerPixel));
    if (!thumbnail || !nef::ReduceInto(fitted, win32::DibTarget(bits, fitWidth, fitHeight, bitsPerPixel))) return nullptr;
    return thumbnail.release();
}

}  // namespace pixmoor
