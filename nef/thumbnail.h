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

// LoadPicture(ThumbnailRequest), then the source area reduced to exactly
// fit.width x fit.height: that is the image handed back. Reduced decoding
// may make the pixels differ slightly from a full-size decode's; the size,
// crop and orientation do not. Never throws std::bad_alloc: that is
// OutOfMemory. On failure image is empty.
Picture MakeThumbnail(pmstd::istream& in, int32_t boxWidth, int32_t boxHeight);

}  // namespace nef
