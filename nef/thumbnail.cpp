/*
 * Draws a picture, reduced to its fit in a box, into memory that a canvas supplies. DrawThumbnail
 * gives LoadPicture a Reducer to take decoded rows. When the rows were handed on, the reduction is
 * already in the canvas; otherwise the loaded image goes through ReduceInto. Both ways get their
 * target from the Reducer, so the second can reuse memory made for the first. MakeThumbnail runs
 * the same path with a canvas whose memory becomes the returned image.
 */
#include "nef/thumbnail.h"

#include <cstdlib>
#include <new>

#include "imaging/resample.h"

namespace nef {

PictureRequest ThumbnailRequest(int32_t boxWidth, int32_t boxHeight) {
    return PictureRequest{Which::ForBox, boxWidth, boxHeight, Decode::EighthsForBox};
}

bool ReduceInto(const Picture& picture, const imaging::PixelTarget& target) {
    if (picture.failure != LoadFailure::None || !picture.image) return false;
    if (target.width != picture.fit.width || target.height != picture.fit.height) return false;
    // The image may have been decoded smaller than the picture, so the full size goes along with
    // the source area.
    return imaging::ResampleReducedInto(picture.image.View(), picture.fullWidth, picture.fullHeight, picture.source,
                                        target);
}

namespace {

// Reduces rows into the canvas's memory as they decode.
class Reducer : public RowTaker {
public:
    explicit Reducer(ThumbnailCanvas& canvas) : canvas_(canvas) {}

    bool Take(const Picture& planned, int32_t decodedWidth, int32_t decodedHeight) noexcept override {
        try {
            if (!Made(planned.fit.width, planned.fit.height)) return false;
            return reduction_.Start(decodedWidth, decodedHeight, planned.fullWidth, planned.fullHeight,
                                    planned.source, target_);
        } catch (...) {
            // Called from inside the decoder: the whole picture is tried
            // instead, and fails in its turn if memory has run out.
            return false;
        }
    }
    void Rows(const uint8_t* first, uint64_t stride, int32_t y, int32_t count) noexcept override {
        reduction_.Rows(first, stride, y, count);
    }

    bool Done() const { return reduction_.Done(); }

    // The canvas's memory for width x height: what it made last when that
    // was the size, else made anew.
    const imaging::PixelTarget* Made(int32_t width, int32_t height) {
        // A target with null pixels counts as not made, so the canvas is asked again after it had
        // no memory. After 160 x 107, a second call for 160 x 107 returns the same pixels, while
        // 107 x 160 calls Make.
        if (!target_.pixels || target_.width != width || target_.height != height)
            target_ = canvas_.Make(width, height);
        return target_.pixels ? &target_ : nullptr;
    }

private:
    ThumbnailCanvas& canvas_;
    imaging::PixelTarget target_;
    imaging::RowReduction reduction_;
};

Picture Drawn(Picture picture) {
    picture.image = imaging::DecodedImage();
    return picture;
}

Picture Failed(Picture picture, LoadFailure failure) {
    picture.failure = failure;
    return Drawn(std::move(picture));
}

// A picture's memory as a canvas, rows padded with zeros as DecodedImage's are.
class ImageCanvas : public ThumbnailCanvas {
public:
    imaging::PixelTarget Make(int32_t width, int32_t height) override {
        image.width = width;
        image.height = height;
        image.pixels.reset(static_cast<uint8_t*>(std::calloc(size_t(image.Stride() * uint64_t(height)), 1)));
        // Inside Take this turns into false; from the later Made call it reaches DrawThumbnail's
        // catch and becomes OutOfMemory.
        if (!image.pixels) throw std::bad_alloc();
        return imaging::PixelTarget{image.pixels.get(), width, height, image.Stride(), 3};
    }

    imaging::DecodedImage image;
};

}  // namespace

Picture DrawThumbnail(pmstd::istream& in, int32_t boxWidth, int32_t boxHeight, ThumbnailCanvas& canvas) {
    try {
        Reducer reducer(canvas);
        PictureRequest request = ThumbnailRequest(boxWidth, boxHeight);
        request.rows = &reducer;
        Picture picture = LoadPicture(in, request);
        if (picture.failure != LoadFailure::None) return Drawn(std::move(picture));
        // With the rows handed on there is no image to fall back on, so an unfinished reduction is
        // a failure.
        if (picture.handedOn) return reducer.Done() ? Drawn(std::move(picture)) : Failed(std::move(picture), LoadFailure::NoPicture);
        const imaging::PixelTarget* target = reducer.Made(picture.fit.width, picture.fit.height);
        if (!target) return Failed(std::move(picture), LoadFailure::OutOfMemory);
        if (!ReduceInto(picture, *target)) return Failed(std::move(picture), LoadFailure::NoPicture);
        return Drawn(std::move(picture));
    } catch (const std::bad_alloc&) {
        // The loaded picture is gone by now, so the result carries the failure but no sizes or
        // fit.
        Picture out;
        out.failure = LoadFailure::OutOfMemory;
        return out;
    }
}

Picture MakeThumbnail(pmstd::istream& in, int32_t boxWidth, int32_t boxHeight) {
    ImageCanvas canvas;
    Picture out = DrawThumbnail(in, boxWidth, boxHeight, canvas);
    // Only a finished drawing is handed over; after a failure the canvas keeps its memory and
    // image stays empty.
    if (out.failure == LoadFailure::None) out.image = std::move(canvas.image);
    return out;
}

}  // namespace nef
