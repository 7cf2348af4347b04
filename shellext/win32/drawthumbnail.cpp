#include "shellext/win32/drawthumbnail.h"

#include <new>
#include <utility>

#include "nef/thumbnail.h"
#include "win32/dib.h"

namespace pixmoor {

HBITMAP DrawThumbnail(pmstd::istream& in, int32_t width, int32_t height) {
    win32::MemoryDc dc;

    nef::FittedPicture fitted = nef::LoadFitted(in, width, height);
    if (fitted.failure == nef::LoadFailure::OutOfMemory) throw std::bad_alloc();
    if (fitted.failure != nef::LoadFailure::None) return nullptr;
    const imaging::Rect& fit = fitted.fit;
    imaging::DecodedImage& image = fitted.image;

    // Exactly the fitted size: the shell centres it in its own box.
    win32::Bitmap thumbnail(win32::CreateDib(dc.get(), fit.width, fit.height));
    if (!thumbnail) return nullptr;
    {
        win32::Selection selected(dc.get(), thumbnail.get());
        win32::Bitmap picture(win32::DibFromPixels(image.pixels.get(), image.width, image.height));
        image.pixels.reset();
        if (picture)
            win32::StretchDib(dc.get(), imaging::Rect{0, 0, fit.width, fit.height}, std::move(picture),
                              fitted.source);
    }
    return thumbnail.release();
}

}  // namespace pixmoor
