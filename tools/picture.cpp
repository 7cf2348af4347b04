/*
 * Turns a NEF path into a thumbnail or preview, or a one-line reason for failure. MakeThumbnail
 * runs CannotRead before decoding; MakePreview decodes first and asks through WhyNoResult when
 * that fails. Both fill out on success alone.
 */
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
    // Tested before the open, since some platforms let fopen open a folder for reading.
    if (S_ISDIR(info.st_mode)) {
        error = "is a folder";
        return true;
    }
    // stat succeeds without read permission on the file itself, so a trial open is needed to find
    // that out.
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

bool MakeThumbnail(const std::string& path, int32_t box, imaging::DecodedImage& out, std::string& error) {
    if (CannotRead(path, error)) return false;
    pmstd::ifstream in(path.c_str());
    nef::Picture thumbnail = nef::MakeThumbnail(in, box, box);
    if (thumbnail.failure == nef::LoadFailure::NoFit) {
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
    // Keeping the parent's stride lets rows step over the pixels outside rect. With stride 12,
    // rect corner (2, 1) starts at byte 12 + 6 = 18. The result borrows the parent's pixels and
    // must not outlive them.
    return {view.pixels + uint64_t(rect.y) * view.stride + uint64_t(rect.x) * 3, rect.width, rect.height,
            view.stride};
}

bool MakePreview(const std::string& path, Preview& out, std::string& error) {
    nef::Picture picture = nef::LoadPicture(path.c_str(), nef::PictureRequest{nef::Which::Largest});
    if (picture.failure != nef::LoadFailure::None || !picture.image) {
        // An empty image without a failure code counts as NoPicture, so the message isn't made
        // from None.
        error = WhyNoResult(path, picture.failure == nef::LoadFailure::None ? nef::LoadFailure::NoPicture
                                                                              : picture.failure);
        return false;
    }
    out.image = std::move(picture.image);
    out.rect = picture.source;
    return true;
}

}  // namespace tool
