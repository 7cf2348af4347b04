// Reads a PNG back with libpng, for checking what the tool wrote.
#pragma once
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace tooltest {

struct RgbPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<std::vector<uint8_t>> rows;  // red, green, blue per pixel

    const uint8_t* at(uint32_t x, uint32_t y) const { return &rows[y][x * 3]; }
};

// Only 8-bit RGB, which is all the tool writes; false for anything else.
inline bool ReadPng(FILE* f, RgbPicture& picture) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    picture.width = png_get_image_width(png, info);
    picture.height = png_get_image_height(png, info);
    picture.rows.assign(picture.height, std::vector<uint8_t>(size_t(picture.width) * 3));
    for (auto& row : picture.rows) png_read_row(png, row.data(), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

inline bool ReadPng(const char* path, RgbPicture& picture) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    const bool ok = ReadPng(f, picture);
    std::fclose(f);
    return ok;
}

}  // namespace tooltest
