// A loaded picture reduced to its fit in a box: the thumbnail the shell
// extension and the tool make, and the viewer's canvas.
#pragma once
#include <cstdint>

#include "imaging/image.h"
#include "imaging/resample.h"
#include "nef/preview.h"
#include "nef/stream.h"

namespace nef {

// The request of a thumbnail for a boxWidth x boxHeight box: the picture
// for the box, decoded reduced where it is a JPEG picture much larger.
PictureRequest ThumbnailRequest(int32_t boxWidth, int32_t boxHeight);

// The source area of a loaded picture reduced by area averaging into
// target, which is fit.width x fit.height (a DIB section, a part of a
// canvas). False, with nothing written, when picture holds none or
// target does not match. Throws std::bad_alloc when memory runs out.
bool ReduceInto(const Picture& picture, const imaging::PixelTarget& target);

// Memory a thumbnail is drawn into, made once its size is known (a DIB
// section, a picture). Asked again, with the same or another size, when the
// picture it was made for fails or is drawn another way; what it made
// before is then its own to keep or drop.
class ThumbnailCanvas {
public:
    virtual ~ThumbnailCanvas() = default;
    // Memory for width x height pixels; pixels null when there is none. May
    // throw std::bad_alloc.
    virtual imaging::PixelTarget Make(int32_t width, int32_t height) = 0;
};

// The thumbnail for the box drawn into memory the canvas makes. A JPEG
// picture that needs no turning is reduced row by row as it decodes, with
// no reduced picture in between, where the reduction's vector code takes
// it; any other is loaded whole and reduced (ReduceInto). The bytes are the
// same either way. The Picture gives the failure, sizes, crop and fit, and
// holds no image. Never throws std::bad_alloc: that is OutOfMemory.
Picture DrawThumbnail(pmstd::istream& in, int32_t boxWidth, int32_t boxHeight, ThumbnailCanvas& canvas);

// LoadPicture(ThumbnailRequest), then the source area reduced to exactly
// fit.width x fit.height: that is the image handed back. Reduced decoding
// may make the pixels differ slightly from a full-size decode's; the size,
// crop and orientation do not. Never throws std::bad_alloc: that is
// OutOfMemory. On failure image is empty.
Picture MakeThumbnail(pmstd::istream& in, int32_t boxWidth, int32_t boxHeight);

}  // namespace nef
