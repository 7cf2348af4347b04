// The thumbnail and preview pictures of a NEF, made the way the shell
// extension makes them, but scaled without GDI.
#pragma once
#include <cstdint>
#include <string>

#include "imaging/resample.h"
#include "nef/preview.h"

namespace tool {

// Largest thumbnail box; keeps FitInBox's products in range.
constexpr int32_t kMaxBox = 32767;
// Thumbnails up to this size come from the smallest picture of the file.
constexpr int32_t kSmallThumbnailLimit = 160;

// The part of a width x height picture that the crop names. A right or
// bottom of 0 stands for the picture's edge; the rectangle is clipped to the
// picture, and one with nothing left in it gives the whole picture.
imaging::Rect SourceRect(const nef::CropRect& crop, int32_t width, int32_t height);

// What only the tool can tell: the file is missing, a folder or unreadable.
// True with the reason in error.
bool CannotRead(const std::string& path, std::string& error);

// Why a file gave nothing: CannotRead's reason, else the loader's.
std::string WhyNoResult(const std::string& path, nef::LoadFailure failure);

// The view of a decoded picture's pixels.
imaging::BgrView ViewOf(const imaging::DecodedImage& image);

// Loads the file's picture for a box x box thumbnail and scales its crop to
// the size FitInBox gives. False with a one-line reason.
bool MakeThumbnail(const std::string& path, int32_t box, imaging::DecodedImage& out, std::string& error);

// The part of a view inside rect (which must lie inside it), without a copy.
imaging::BgrView SubView(const imaging::BgrView& view, const imaging::Rect& rect);

// The largest picture and the part of it that its crop names.
struct Preview {
    imaging::DecodedImage image;
    imaging::Rect rect;

    imaging::BgrView View() const { return SubView(ViewOf(image), rect); }
};

bool MakePreview(const std::string& path, Preview& out, std::string& error);

}  // namespace tool
