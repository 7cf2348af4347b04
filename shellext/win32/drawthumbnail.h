// The one thumbnail drawing of the server, shared by the extractor (a file
// name) and the thumbnail provider (a shell stream), so that both give the
// same pixels for the same file and box.
#pragma once
#include <windows.h>

#include <cstdint>

#include "nef/stream.h"

namespace pixmoor {

// The file's picture fitted into a width x height box, decoded reduced for
// the box and area-averaged straight into a top-down DIB section of exactly
// the fitted size (nef::ThumbnailRequest, nef::ReduceInto): 24 bits per pixel, or
// 32 with opaque alpha bytes. The caller owns it; null when the file has no
// picture. A full heap leaves by std::bad_alloc.
HBITMAP DrawThumbnail(pmstd::istream& in, int32_t width, int32_t height, int bitsPerPixel = 24);

}  // namespace pixmoor
