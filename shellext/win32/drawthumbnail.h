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
// the fitted size (nef::DrawThumbnail), row by row as it decodes where it
// can be: 24 bits per pixel, or 32 with opaque alpha bytes, which the
// caller owns. S_OK exactly when *bitmap is a thumbnail; a file without one
// gives the loader's failure (shellext/loadresult.h), GDI unable to make
// the bitmap E_OUTOFMEMORY.
HRESULT DrawThumbnail(pmstd::istream& in, int32_t width, int32_t height, HBITMAP* bitmap, int bitsPerPixel = 24);

}  // namespace pixmoor
