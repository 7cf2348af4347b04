// LoadPreview over arbitrary bytes, smallest and largest picture first: the
// thumbnail path and the preview path walk the same directories but decode
// different pages. Then a thumbnail drawn row by row where it can be.
#include <cstdint>
#include <vector>

#include "fuzz/memory_file.h"
#include "imaging/fit.h"
#include "nef/limits.h"
#include "nef/preview.h"
#include "nef/thumbnail.h"

namespace {

void CheckPicture(const imaging::DecodedImage& image, const nef::CropRect& crop) {
    if (image.width <= 0 || image.height <= 0) __builtin_trap();
    if (uint64_t(image.width) * uint64_t(image.height) > nef::ReaderLimits::maxPixels) __builtin_trap();
    fuzzing::TouchEnds(image.pixels.get(), image.Stride() * uint64_t(image.height));
    // Tiny pictures can get an empty or inverted crop; what the thumbnail
    // does with it, fitting it into the requested box, must stay inside.
    const int32_t box = 96;
    imaging::Rect fit = imaging::FitInBox(crop.right - crop.left, crop.bottom - crop.top, box, box);
    if (fit.x < 0 || fit.y < 0 || fit.width < 0 || fit.height < 0 || fit.x + fit.width > box ||
        fit.y + fit.height > box)
        __builtin_trap();
}

void LoadOnce(const uint8_t* data, size_t size, bool smallFirst) {
    pmstd::memorysource bytes(data, size);
    pmstd::ifstream in(bytes);
    imaging::DecodedImage image;
    nef::CropRect crop;
    try {
        if (nef::LoadPreview(in, smallFirst, image, crop)) CheckPicture(image, crop);
    } catch (const std::bad_alloc&) {
        // The shell extension turns this into a failed thumbnail.
    }
}

// 4-byte pixels for the fit, each size asked made anew.
class Canvas : public nef::ThumbnailCanvas {
public:
    imaging::PixelTarget Make(int32_t width, int32_t height) override {
        if (width <= 0 || height <= 0 || width > kBox || height > kBox) __builtin_trap();
        pixels.assign(size_t(width) * size_t(height) * 4, 0);
        return imaging::PixelTarget{pixels.data(), width, height, uint64_t(width) * 4, 4};
    }
    static constexpr int32_t kBox = 256;
    std::vector<uint8_t> pixels;
};

void DrawOnce(const uint8_t* data, size_t size) {
    pmstd::memorysource bytes(data, size);
    pmstd::ifstream in(bytes);
    Canvas canvas;
    const nef::Picture drawn = nef::DrawThumbnail(in, Canvas::kBox, Canvas::kBox, canvas);
    if (drawn.image.pixels) __builtin_trap();
    if (drawn.failure != nef::LoadFailure::None) return;
    if (uint64_t(drawn.fit.width) * uint64_t(drawn.fit.height) * 4 != canvas.pixels.size()) __builtin_trap();
    fuzzing::TouchEnds(canvas.pixels.data(), canvas.pixels.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LoadOnce(data, size, true);
    LoadOnce(data, size, false);
    DrawOnce(data, size);
    return 0;
}
