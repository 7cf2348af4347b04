// The one path from a NEF stream to a picture fitted into a box: which
// picture for which box, its crop clipped to the picture, the fitted size and
// the reduction. The shell extension, the tool and the viewer all use it.
#pragma once
#include <cstdint>

#include "imaging/image.h"
#include "imaging/resample.h"
#include "nef/preview.h"
#include "nef/stream.h"

namespace nef {

// Boxes up to this width take the file's smallest picture first.
constexpr int32_t kSmallThumbnailWidth = 160;
// Largest side of a box; keeps the fitted sizes far from overflow.
constexpr int32_t kMaxBox = 32767;

enum class Pick { ForBox, Largest };  // ForBox: smallest first for boxes up to 160 wide, largest first above

// The part of a width x height picture that crop names. A right or bottom of
// 0 stands for the picture's edge; the rectangle is clipped to the picture,
// and one with nothing left in it gives the whole picture.
imaging::Rect SourceArea(const CropRect& crop, int32_t width, int32_t height);

struct FittedPicture {
    LoadFailure failure = LoadFailure::NoPicture;  // None when image holds a picture
    imaging::DecodedImage image;  // the upright decoded picture, whole; reduced when asked
    int32_t fullWidth = 0;        // the size of the picture image stands for (its own unless reduced)
    int32_t fullHeight = 0;
    imaging::Rect source;         // its crop rectangle clipped to the picture, in full-size pixels; the whole picture when the crop has no positive area
    imaging::Rect fit;            // FitInBox(source size, box): where the picture goes inside the box
};

enum class Decode { FullSize, ReducedForBox };  // ReducedForBox: a JPEG picture may come at a DCT scale

// Loads the picture for a boxWidth x boxHeight box. A box side below 1 or
// above kMaxBox, or a fit without area, gives NoPicture; in the last case
// image and source are still filled. Source and fit are those of the full
// size whichever way the picture was decoded.
FittedPicture LoadFitted(pmstd::istream& in, int32_t boxWidth, int32_t boxHeight, Pick pick = Pick::ForBox,
                         Decode decode = Decode::FullSize);

// The source area of a loaded picture reduced by area averaging into
// target, which is fit.width x fit.height (a DIB section, a part of a
// canvas). False, with nothing written, when fitted holds no picture or
// target does not match. Throws std::bad_alloc when memory runs out.
bool ReduceInto(const FittedPicture& fitted, const imaging::PixelTarget& target);

struct Thumbnail {
    LoadFailure failure = LoadFailure::NoPicture;
    imaging::DecodedImage image;  // exactly fit.width x fit.height
    bool noFit = false;           // NoPicture only because the picture's fit in the box has no area
};

// LoadFitted, then ReduceInto a picture of the fitted size. A JPEG picture much larger than the box is decoded at a DCT
// scale first, so the pixels may differ slightly from a full-size decode's;
// the size, crop and orientation do not. Never throws std::bad_alloc: that
// is OutOfMemory.
Thumbnail MakeThumbnail(pmstd::istream& in, int32_t boxWidth, int32_t boxHeight);

}  // namespace nef
