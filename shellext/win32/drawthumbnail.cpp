#include "shellext/win32/drawthumbnail.h"

#include "nef/thumbnail.h"
#include "shellext/win32/loadresult.h"
#include "win32/dib.h"

namespace pixmoor {

namespace {

// DIB sections of exactly the fitted size; the last one made is the
// thumbnail.
class DibCanvas : public nef::ThumbnailCanvas {
public:
    explicit DibCanvas(int bitsPerPixel) : bitsPerPixel_(bitsPerPixel) {}

    imaging::PixelTarget Make(int32_t width, int32_t height) override {
        void* bits = nullptr;
        bitmap_.reset(win32::CreateDib(dc_.get(), width, height, &bits, bitsPerPixel_));
        if (!bitmap_) return {};
        return win32::DibTarget(bits, width, height, bitsPerPixel_);
    }

    HBITMAP Release() { return bitmap_.release(); }

private:
    int bitsPerPixel_;
    win32::MemoryDc dc_;
    win32::Bitmap bitmap_;
};

}  // namespace

HRESULT DrawThumbnail(pmstd::istream& in, int32_t width, int32_t height, HBITMAP* bitmap, int bitsPerPixel) {
    *bitmap = nullptr;
    // Exactly the fitted size: the shell centres it in its own box.
    DibCanvas canvas(bitsPerPixel);
    const nef::Picture drawn = nef::DrawThumbnail(in, width, height, canvas);
    if (drawn.failure != nef::LoadFailure::None) return LoadFailureResult(drawn.failure);
    *bitmap = canvas.Release();
    return S_OK;
}

}  // namespace pixmoor
