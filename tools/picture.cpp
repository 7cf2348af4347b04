#include "tools/picture.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

bool MakeThumbnail(const std::string& path, int32_t box, imaging::DecodedImage& out, std::string& error) {
    if (CannotRead(path, error)) return false;
    pmstd::ifstream in(path.c_str());
    nef::Thumbnail thumbnail = nef::MakeThumbnail(in, box, box);
    if (thumbnail.noFit) {
        error = "picture too narrow for a " + std::to_string(box) + " pixel thumbnail";
        return false;
    }
    if (thumbnail.failure != nef::LoadFailure::None) {
        error = nef::Describe(thumbnail.failure);
        return false;
    }
    out = std::move(thumbnail.image);
    return true;
}

imaging::BgrView SubView(const imaging::BgrView& view, const imaging::Rect& rect) {
    return {view.pixels + uint64_t(rect.y) * view.stride + uint64_t(rect.x) * 3, rect.width, rect.height,
            view.stride};
}

bool MakePreview(const std::string& path, Preview& out, std::string& error) {
    nef::CropRect crop;
    if (!Load(path, false, out.image, crop, error)) return false;
    out.rect = nef::SourceArea(crop, out.image.width, out.image.height);
    return true;
}

}  // namespace tool
