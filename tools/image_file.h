// Writing 24-bit pictures as PNG or BMP files.
#pragma once
#include <cstdio>
#include <string>

#include "imaging/resample.h"

namespace tool {

enum class ImageFormat { Png, Bmp };

// The format named by the path's extension (".png" or ".bmp", any case).
bool FormatFromPath(const std::string& path, ImageFormat& format);

// Uncompressed 24-bit BMP: file header, 40-byte info header, rows bottom-up
// padded to 4 bytes. False when the picture is too large for the format or
// the stream fails.
bool WriteBmp(FILE* file, const imaging::BgrView& image);

// 8-bit RGB PNG through libpng. On failure error holds libpng's reason.
bool WritePng(FILE* file, const imaging::BgrView& image, std::string& error);

// Writes in the given format; the error text is for a one-line message.
bool WriteImage(FILE* file, ImageFormat format, const imaging::BgrView& image, std::string& error);

}  // namespace tool
