#include "viewer/win32/canvas.h"

#include <new>
#include <vector>

#include "imaging/image.h"
#include "nef/stream.h"
#include "nef/thumbnail.h"
#include "viewer/canvas_geometry.h"
#include "viewer/layout.h"
#include "win32/dib.h"

namespace viewer {

namespace {

// The file's largest picture, its crop and its fit into the picture box;
// failure is set when there is none (also when memory ran out loading it).
nef::FittedPicture LoadPicture(const char* path) {
    if (!path || !path[0]) return nef::FittedPicture();
    try {
        pmstd::ifstream in(path);
        return nef::LoadFitted(in, Layout::pictureBox, Layout::pictureBox, nef::Pick::Largest);
    } catch (const std::bad_alloc&) {
        return nef::FittedPicture();
    }
}

// Frame and picture onto the canvas selected into dc. The picture's pixel
// buffer is released as soon as its bitmap exists.
void DrawPicture(HDC dc, nef::FittedPicture& picture) {
    win32::Bitmap bitmap(win32::DibFromPixels(picture.image.pixels.get(), picture.image.width, picture.image.height));
    picture.image.pixels.reset();
    if (!bitmap) return;

    // The context's default pen: solid black, one pixel wide.
    const PictureFrame frame = FrameAround(picture.fit);
    MoveToEx(dc, frame.corners[0].x, frame.corners[0].y, nullptr);
    for (int i = 1; i < 5; ++i) LineTo(dc, frame.corners[i].x, frame.corners[i].y);

    win32::StretchDib(dc, frame.picture, std::move(bitmap), picture.source);
}

// 24-bit top-down rows, as GetDIBits is to hand them out.
BITMAPINFOHEADER RowsFormat(int32_t width, int32_t height) {
    BITMAPINFOHEADER format{};
    format.biSize = sizeof format;
    format.biWidth = width;
    format.biHeight = -height;
    format.biPlanes = 1;
    format.biBitCount = 24;
    format.biCompression = BI_RGB;
    return format;
}

}  // namespace

HBITMAP buildPreviewCanvas(const char* path, int32_t width, int32_t height, HBRUSH background) {
    win32::MemoryDc dc;
    if (!dc) return nullptr;
    win32::Bitmap canvas(win32::CreateDib(dc.get(), width, height));
    if (!canvas) return nullptr;
    {
        win32::Selection selected(dc.get(), canvas.get());
        const RECT all{0, 0, width, height};
        FillRect(dc.get(), &all, background);

        nef::FittedPicture picture = LoadPicture(path);
        if (picture.failure == nef::LoadFailure::None) DrawPicture(dc.get(), picture);
    }
    return canvas.release();
}

HBITMAP rotateCanvas(HDC dc, HBITMAP canvas, Turn turn) {
    BITMAP info{};
    if (!canvas || GetObjectA(canvas, sizeof info, &info) != sizeof info) return nullptr;
    const int32_t width = info.bmWidth;
    const int32_t height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    try {
        std::vector<uint8_t> from(imaging::RowStride(uint64_t(width), 3) * uint64_t(height));
        std::vector<uint8_t> to(imaging::RowStride(uint64_t(height), 3) * uint64_t(width));
        BITMAPINFOHEADER format = RowsFormat(width, height);
        if (GetDIBits(dc, canvas, 0, UINT(height), from.data(), reinterpret_cast<BITMAPINFO*>(&format),
                      DIB_RGB_COLORS) != height)
            return nullptr;
        TurnPixels(from.data(), width, height, turn, to.data());
        // height wide and width high; null when it cannot be made.
        return win32::DibFromPixels(to.data(), height, width);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace viewer
