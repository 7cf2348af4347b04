#include "viewer/win32/canvas.h"

#include <new>
#include <vector>

#include "imaging/image.h"
#include "nef/stream.h"
#include "nef/thumbnail.h"
#include "viewer/canvas_geometry.h"
#include "viewer/layout.h"
#include "win32/dib.h"
#include "win32/filesource.h"

namespace viewer {

namespace {

// The file's largest picture, its crop and its fit into the picture box;
// failure is set when there is none (also when memory ran out loading it).
// The box is the canvas less the frame's pixel on each side (Layout::pictureBox at 96 DPI).
nef::Picture LoadPicture(const std::wstring& path, int32_t boxWidth, int32_t boxHeight) {
    if (path.empty()) return nef::Picture();
    win32::FileSource file(path);
    if (!file.valid()) return nef::Picture();
    pmstd::ifstream in(file);
    return nef::LoadPicture(in, nef::PictureRequest{nef::Which::Largest, boxWidth, boxHeight,
                                                    nef::Decode::EighthsForBox});
}

// Frame and picture onto canvas, which is selected into dc: the frame drawn
// by GDI, the picture reduced straight into the canvas's pixels inside it.
void DrawPicture(HDC dc, const imaging::PixelTarget& canvas, const nef::Picture& picture) {
    // The context's default pen: solid black, one pixel wide.
    const PictureFrame frame = FrameAround(picture.fit);
    MoveToEx(dc, frame.corners[0].x, frame.corners[0].y, nullptr);
    for (int i = 1; i < 5; ++i) LineTo(dc, frame.corners[i].x, frame.corners[i].y);
    // The background and the frame land in the pixels before the picture.
    GdiFlush();

    imaging::PixelTarget target = canvas;
    const imaging::Rect& at = frame.picture;
    if (!target.pixels || at.x < 0 || at.y < 0 || int64_t(at.x) + at.width > target.width ||
        int64_t(at.y) + at.height > target.height)
        return;
    target.pixels += uint64_t(at.y) * target.stride + uint64_t(at.x) * uint64_t(target.bytesPerPixel);
    target.width = at.width;
    target.height = at.height;
    try {
        nef::ReduceInto(picture, target);
    } catch (const std::bad_alloc&) {
        // The canvas keeps its frame around the background.
    }
}

}  // namespace

HBITMAP buildPreviewCanvas(const std::wstring& path, int32_t width, int32_t height, HBRUSH background) {
    win32::MemoryDc dc;
    if (!dc) return nullptr;
    void* bits = nullptr;
    win32::Bitmap canvas(win32::CreateDib(dc.get(), width, height, &bits));
    if (!canvas) return nullptr;
    {
        win32::Selection selected(dc.get(), canvas.get());
        const RECT all{0, 0, width, height};
        FillRect(dc.get(), &all, background);

        const nef::Picture picture = LoadPicture(path, width - 2, height - 2);
        if (picture.failure == nef::LoadFailure::None)
            DrawPicture(dc.get(), win32::DibTarget(bits, width, height), picture);
    }
    return canvas.release();
}

HBITMAP rotateCanvas(HDC dc, HBITMAP canvas, Turn turn) {
    BITMAP info{};
    if (!canvas || GetObjectW(canvas, sizeof info, &info) != sizeof info) return nullptr;
    const int32_t width = info.bmWidth;
    const int32_t height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    try {
        std::vector<uint8_t> from(imaging::RowStride(uint64_t(width), 3) * uint64_t(height));
        std::vector<uint8_t> to(imaging::RowStride(uint64_t(height), 3) * uint64_t(width));
        if (!win32::PixelsFromDib(dc, canvas, width, height, from.data())) return nullptr;
        TurnPixels(from.data(), width, height, turn, to.data());
        // height wide and width high; null when it cannot be made.
        return win32::DibFromPixels(to.data(), height, width);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace viewer
