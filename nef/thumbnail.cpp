#include "nef/thumbnail.h"

#include <new>

#include "imaging/resample.h"

namespace nef {

PictureRequest ThumbnailRequest(int32_t boxWidth, int32_t boxHeight) {
    return PictureRequest{Which::ForBox, boxWidth, boxHeight, Decode::EighthsForBox};
}

bool ReduceInto(const Picture& picture, const imaging::PixelTarget& target) {
    if (picture.failure != LoadFailure::None || !picture.image) return false;
    if (target.width != picture.fit.width || target.height != picture.fit.height) return false;
    return imaging::ResampleReducedInto(picture.image.View(), picture.fullWidth, picture.fullHeight, picture.source,
                                        target);
}

Picture MakeThumbnail(pmstd::istream& in, int32_t boxWidth, int32_t boxHeight) {
    Picture out = LoadPicture(in, ThumbnailRequest(boxWidth, boxHeight));
    if (out.failure != LoadFailure::None) {
        out.image = imaging::DecodedImage();
        return out;
    }
    try {
        out.image = imaging::ResampleReduced(out.image.View(), out.fullWidth, out.fullHeight, out.source,
                                             out.fit.width, out.fit.height);
    } catch (const std::bad_alloc&) {
        out.image = imaging::DecodedImage();
        out.failure = LoadFailure::OutOfMemory;
        return out;
    }
    if (!out.image) out.failure = LoadFailure::NoPicture;
    return out;
}

}  // namespace nef
