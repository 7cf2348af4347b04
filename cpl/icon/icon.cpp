#include "cpl/icon/icon.h"

#include <cmath>

#include "win32/bitmapfile.h"

namespace cpl {

namespace {

struct Rgb {
    double r, g, b;  // 0 to 255
};

// A 6 x 6 x 6 colour cube (216 entries) and 40 greys make the 256 colours.
constexpr int kCubeLevels = 6;
constexpr int kGreys = 256 - kCubeLevels * kCubeLevels * kCubeLevels;

Rgb PaletteColour(int index) {
    if (index < kCubeLevels * kCubeLevels * kCubeLevels) {
        const double step = 255.0 / (kCubeLevels - 1);
        return {index / 36 * step, index / 6 % 6 * step, index % 6 * step};
    }
    const double grey = (index - 216 + 1) * 255.0 / (kGreys + 1);
    return {grey, grey, grey};
}

uint8_t NearestIndex(Rgb c) {
    int best = 0;
    double bestDistance = 1e18;
    for (int i = 0; i < 256; ++i) {
        const Rgb p = PaletteColour(i);
        const double d = (p.r - c.r) * (p.r - c.r) + (p.g - c.g) * (p.g - c.g) + (p.b - c.b) * (p.b - c.b);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return uint8_t(best);
}

bool InRoundedSquare(double x, double y, double lo, double hi, double radius) {
    const double cx = x < lo + radius ? lo + radius : (x > hi - radius ? hi - radius : x);
    const double cy = y < lo + radius ? lo + radius : (y > hi - radius ? hi - radius : y);
    return x >= lo && x <= hi && y >= lo && y <= hi && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

// The picture at (x, y) in the unit square, y downwards; false where the
// icon is transparent.
bool Paint(double x, double y, Rgb* out) {
    if (!InRoundedSquare(x, y, 0.04, 0.96, 0.18)) return false;
    // The tile: deep blue at the top, lighter at the bottom.
    *out = {20 + 40 * y, 60 + 80 * y, 140 + 100 * y};
    const double left = 0.18, right = 0.82, top = 0.24, bottom = 0.76, frame = 0.05;
    if (x < left || x > right || y < top || y > bottom) return true;
    if (x < left + frame || x > right - frame || y < top + frame || y > bottom - frame) {
        *out = {250, 250, 250};  // the print's white border
        return true;
    }
    // Sky, sun and a hill.
    *out = {150, 200, 250};
    const double sx = x - 0.62, sy = y - 0.40;
    if (sx * sx + sy * sy < 0.075 * 0.075) *out = {255, 210, 40};
    if (y > 0.70 - 0.45 * std::fabs(x - 0.40) + 0.0) *out = {40, 150, 60};
    return true;
}

// One image as the .ico file holds it: a bitmap header of twice the height
// (colour rows, then the mask), the palette, the colour rows and the mask
// rows, both bottom-up.
std::vector<uint8_t> Image(int size) {
    const uint32_t colourStride = (uint32_t(size) + 3) / 4 * 4;
    const uint32_t maskStride = (uint32_t(size) + 31) / 32 * 4;
    std::vector<uint8_t> colour(colourStride * size, 0), mask(maskStride * size, 0);
    // Four samples per pixel smooth the edges before the colours are chosen.
    for (int row = 0; row < size; ++row) {
        for (int col = 0; col < size; ++col) {
            Rgb sum = {0, 0, 0};
            int inside = 0;
            for (int s = 0; s < 4; ++s) {
                Rgb c;
                const double x = (col + 0.25 + 0.5 * (s % 2)) / size, y = (row + 0.25 + 0.5 * (s / 2)) / size;
                if (Paint(x, y, &c)) {
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                    ++inside;
                }
            }
            const size_t bottomUp = size_t(size - 1 - row);
            if (inside < 2) {
                mask[bottomUp * maskStride + size_t(col) / 8] |= uint8_t(0x80 >> (col % 8));
                continue;
            }
            colour[bottomUp * colourStride + size_t(col)] =
                NearestIndex({sum.r / inside, sum.g / inside, sum.b / inside});
        }
    }
    std::vector<uint8_t> out;
    win32::BitmapInfo info;
    info.width = size;
    info.height = size * 2;  // the colour rows and the mask
    info.bitsPerPixel = 8;
    info.imageBytes = uint32_t(colour.size() + mask.size());
    info.coloursUsed = 256;
    win32::PutBitmapInfoHeader(out, info);
    for (int i = 0; i < 256; ++i) {
        const Rgb p = PaletteColour(i);
        out.push_back(uint8_t(std::lround(p.b)));
        out.push_back(uint8_t(std::lround(p.g)));
        out.push_back(uint8_t(std::lround(p.r)));
        out.push_back(0);
    }
    out.insert(out.end(), colour.begin(), colour.end());
    out.insert(out.end(), mask.begin(), mask.end());
    return out;
}

}  // namespace

std::vector<uint8_t> MakeAppletIcon() {
    std::vector<win32::IconImage> images;
    for (int size : kIconSizes) images.push_back({size, size, Image(size)});
    return win32::IconFile(images);
}

}  // namespace cpl
