#include "tools/picture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "imaging/fit.h"
#include "nef/stream.h"

namespace tool {

bool CannotRead(const std::string& path, std::string& error) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        error = std::strerror(errno);
        return true;
    }
    if (S_ISDIR(info.st_mode)) {
        error = "is a folder";
        return true;
    }
    FILE* probe = std::fopen(path.c_str(), "rb");
    if (!probe) {
        error = std::strerror(errno);
        return true;
    }
    std::fclose(probe);
    return false;
}

std::string WhyNoResult(const std::string& path, nef::LoadFailure failure) {
    std::string error;
    if (CannotRead(path, error)) return error;
    return nef::Describe(failure);
}

namespace {

bool Load(const std::string& path, bool smallFirst, imaging::DecodedImage& image, nef::CropRect& crop,
          std::string& error) {
    const nef::LoadFailure failure = nef::LoadPreviewWhy(path.c_str(), smallFirst, image, crop);
    if (failure == nef::LoadFailure::None && image && image.width > 0 && image.height > 0) return true;
    error = WhyNoResult(path, failure == nef::LoadFailure::None ? nef::LoadFailure::NoPicture : failure);
    return false;
}

}  // namespace

imaging::Rect SourceRect(const nef::CropRect& crop, int32_t width, int32_t height) {
    const int32_t right = crop.right == 0 ? width : crop.right;
    const int32_t bottom = crop.bottom == 0 ? height : crop.bottom;
    const int32_t left = std::max(crop.left, 0);
    const int32_t top = std::max(crop.top, 0);
    const int64_t w = int64_t(std::min(right, width)) - left;
    const int64_t h = int64_t(std::min(bottom, height)) - top;
    if (w <= 0 || h <= 0) return {0, 0, width, height};
    return {left, top, int32_t(w), int32_t(h)};
}

imaging::BgrView ViewOf(const imaging::DecodedImage& image) {
    return {image.pixels.get(), image.width, image.height, image.Stride()};
}

bool MakeThumbnail(const std::string& path, int32_t box, imaging::DecodedImage& out, std::string& error) {
    if (box < 1 || box > kMaxBox) {
        error = "thumbnail size out of range";
        return false;
    }
    imaging::DecodedImage image;
    nef::CropRect crop;
    if (!Load(path, box <= kSmallThumbnailLimit, image, crop, error)) return false;

    const imaging::Rect source = SourceRect(crop, image.width, image.height);
    const imaging::Rect fit = imaging::FitInBox(source.width, source.height, box, box);
    if (fit.width <= 0 || fit.height <= 0) {
        error = "picture too narrow for a " + std::to_string(box) + " pixel thumbnail";
        return false;
    }
    out = imaging::Resample(ViewOf(image), source, fit.width, fit.height);
    if (!out.pixels) {
        error = "cannot scale the picture";
        return false;
    }
    return true;
}

imaging::BgrView SubView(const imaging::BgrView& view, const imaging::Rect& rect) {
    return {view.pixels + uint64_t(rect.y) * view.stride + uint64_t(rect.x) * 3, rect.width, rect.height,
            view.stride};
}

bool MakePreview(const std::string& path, Preview& out, std::string& error) {
    nef::CropRect crop;
    if (!Load(path, false, out.image, crop, error)) return false;
    out.rect = SourceRect(crop, out.image.width, out.image.height);
    return true;
}

}  // namespace tool
