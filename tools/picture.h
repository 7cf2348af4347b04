// The thumbnail and preview pictures of a NEF, made the way the shell
// extension makes them, but scaled without GDI.
#pragma once
#include <cstdint>
#include <string>

#include "imaging/resample.h"
#include "nef/preview.h"
#include "nef/thumbnail.h"

namespace tool {

// What only the tool can tell: the file is missing, a folder or unreadable.
// True with the reason in error.
bool CannotRead(const std::string& path, std::string& error);

// Why a file gave nothing: CannotRead's reason, else the loader's.
std::string WhyNoResult(const std::string& path, nef::LoadFailure failure);

// The file's box x box thumbnail (nef::MakeThumbnail). False with a
// one-line reason.
bool MakeThumbnail(const std::string& path, int32_t box, imaging::DecodedImage& out, std::string& error);

// The part of a view inside rect (which must lie inside it), without a copy.
imaging::BgrView SubView(const imaging::BgrView& view, const imaging::Rect& rect);

// The largest picture and the part of it that its crop names.
struct Preview {
    imaging::DecodedImage image;
    imaging::Rect rect;

    imaging::BgrView View() const { return SubView(image.View(), rect); }
};

bool MakePreview(const std::string& path, Preview& out, std::string& error);

}  // namespace tool
