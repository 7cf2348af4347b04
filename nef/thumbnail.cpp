#include "nef/thumbnail.h"

#include <algorithm>
#include <new>

#include "imaging/fit.h"
#include "imaging/resample.h"

namespace nef {

namespace {

bool BoxAllowed(int32_t width, int32_t height) {
    return width >= 1 && height >= 1 && width <= kMaxBox && height <= kMaxBox;
}

}  // namespace

imaging::Rect SourceArea(const CropRect& crop, int32_t width, int32_t height) {
    const int32_t right = crop.right == 0 ? width : crop.right;
    const int32_t bottom = crop.bottom == 0 ? height : crop.bottom;
    const int32_t left = std::max(crop.left, 0);
    const int32_t top = std::max(crop.top, 0);
    const int64_t w = int64_t(std::min(right, width)) - left;
    const int64_t h = int64_t(std::min(bottom, height)) - top;
    if (w <= 0 || h <= 0) return {0, 0, width, height};
    return {left, top, int32_t(w), int32_t(h)};
}

FittedPicture LoadFitted(pmstd::istream& in, int32_t boxWidth, int32_t boxHeight, Pick pick, Decode decode) {
    FittedPicture out;
    if (!BoxAllowed(boxWidth, boxHeight)) return out;
    const bool smallFirst = pick == Pick::ForBox && boxWidth <= kSmallThumbnailWidth;
    CropRect crop;
    ReduceFor reduce;
    if (decode == Decode::ReducedForBox) reduce = ReduceFor{boxWidth, boxHeight};
    out.failure = LoadPreviewReduced(in, smallFirst, reduce, out.image, crop, out.fullWidth, out.fullHeight);
    if (out.failure != LoadFailure::None) return out;
    if (out.image.width <= 0 || out.image.height <= 0 || out.fullWidth <= 0 || out.fullHeight <= 0) {
        out.image = imaging::DecodedImage();
        out.failure = LoadFailure::NoPicture;
        return out;
    }
    out.source = SourceArea(crop, out.fullWidth, out.fullHeight);
    out.fit = imaging::FitInBox(out.source.width, out.source.height, boxWidth, boxHeight);
    if (out.fit.width <= 0 || out.fit.height <= 0) out.failure = LoadFailure::NoPicture;
    return out;
}

bool ReduceInto(const FittedPicture& fitted, const imaging::PixelTarget& target) {
    if (fitted.failure != LoadFailure::None || !fitted.image) return false;
    if (target.width != fitted.fit.width || target.height != fitted.fit.height) return false;
    return imaging::ResampleReducedInto(fitted.image.View(), fitted.fullWidth, fitted.fullHeight, fitted.source,
                                        target);
}

Thumbnail MakeThumbnail(pmstd::istream& in, int32_t boxWidth, int32_t boxHeight) {
    Thumbnail out;
    FittedPicture fitted = LoadFitted(in, boxWidth, boxHeight, Pick::ForBox, Decode::ReducedForBox);
    out.failure = fitted.failure;
    if (fitted.failure != LoadFailure::None) {
        out.noFit = fitted.failure == LoadFailure::NoPicture && bool(fitted.image);
        return out;
    }
    try {
        out.image = imaging::ResampleReduced(fitted.image.View(), fitted.fullWidth, fitted.fullHeight, fitted.source,
                                             fitted.fit.width, fitted.fit.height);
    } catch (const std::bad_alloc&) {
        out.image = imaging::DecodedImage();
        out.failure = LoadFailure::OutOfMemory;
        return out;
    }
    if (!out.image) out.failure = LoadFailure::NoPicture;
    return out;
}

}  // namespace nef
