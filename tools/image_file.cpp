/*
 * Picks a picture format from a file name and writes a 24-bit view to an open stream in that
 * format. WriteImage sends PNG to libpng and BMP to the win32 writer, and both paths refuse an
 * unusable view first. The stream stays open, so the caller flushes and closes it. libpng's errors
 * arrive by longjmp and are turned into a false result and a message.
 */
#include "tools/image_file.h"

#include <png.h>

#include <cctype>
#include <cstdint>

#include "win32/bitmapfile.h"

namespace tool {
namespace {

// Only text is lowered, so suffix must be given in lower case. The length check keeps the
// subtraction below from wrapping.
bool EndsWithNoCase(const std::string& text, const char* suffix) {
    const std::string s(suffix);
    if (text.size() < s.size()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[text.size() - s.size() + i]);
        if (std::tolower(c) != s[i]) return false;
    }
    return true;
}

// libpng reports fatal errors through this callback, which must not return.
struct PngErrorContext {
    std::string message;
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* context = static_cast<PngErrorContext*>(png_get_error_ptr(png));
    // Keeps the first message, which is copied before the jump because libpng's text may not
    // outlive it.
    if (context && context->message.empty()) context->message = message ? message : "libpng error";
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints warnings to stderr and would cut into the
// progress bar.
void OnPngWarning(png_structp, png_const_charp) {}

// Kept free of objects with destructors: a libpng error returns here by
// longjmp.
bool WritePngRows(FILE* file, const imaging::BgrView& image, PngErrorContext& context) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, OnPngError, OnPngWarning);
    if (!png) {
        context.message = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        context.message = "out of memory";
        return false;
    }
    // setjmp gives 0 when first called. A later libpng error lands here again with a nonzero
    // value, and both structs are freed on that path.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The view stores blue first while PNG stores red first; without this call the two would be
    // swapped.
    png_set_bgr(png);
    for (int32_t y = 0; y < image.height; ++y)
        png_write_row(png, image.pixels + uint64_t(y) * image.stride);
    // A null info means no further chunks of metadata follow the rows.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool FormatFromPath(const std::string& path, ImageFormat& format) {
    if (EndsWithNoCase(path, ".png")) {
        format = ImageFormat::Png;
        return true;
    }
    if (EndsWithNoCase(path, ".bmp")) {
        format = ImageFormat::Bmp;
        return true;
    }
    return false;
}

bool WriteBmp(FILE* file, const imaging::BgrView& image) {
    return imaging::IsUsable(image) && win32::WriteBmp24(file, image.pixels, image.width, image.height, image.stride);
}

bool WritePng(FILE* file, const imaging::BgrView& image, std::string& error) {
    if (!imaging::IsUsable(image)) {
        error = "no picture to write";
        return false;
    }
    PngErrorContext context;
    if (!WritePngRows(file, image, context)) {
        error = context.message.empty() ? "PNG encoding failed" : context.message;
        return false;
    }
    // Catches errors already marked on the stream. Bytes still buffered are checked later, when
    // OutputFile::Commit flushes.
    if (std::ferror(file)) {
        error = "write error";
        return false;
    }
    return true;
}

bool WriteImage(FILE* file, ImageFormat format, const imaging::BgrView& image, std::string& error) {
    if (format == ImageFormat::Png) return WritePng(file, image, error);
    if (WriteBmp(file, image)) return true;
    // The BMP writer returns only true or false, so the view is tested again to choose the
    // message.
    error = imaging::IsUsable(image) ? "cannot write the BMP file (write error or picture too large)"
                                     : "no picture to write";
    return false;
}

}  // namespace tool
