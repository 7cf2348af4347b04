#include "shellext/win32/nefextractor.h"

#include <algorithm>

#include "win32/dib.h"
#include "imaging/fit.h"
#include "nef/preview.h"
#include "win32/handles.h"
#include "shellext/win32/loadsettings.h"

namespace pixmoor {

namespace {

// Wider thumbnails come from the largest picture of the file.
constexpr int32_t kSmallThumbnailWidth = 160;
constexpr int32_t kDefaultBox = 32;

// The part of the picture to draw: the crop rectangle, or the whole picture
// when the crop has no area.
imaging::Rect SourceArea(const nef::CropRect& crop, int32_t width, int32_t height) {
    const int32_t right = crop.right != 0 ? crop.right : width;
    const int32_t bottom = crop.bottom != 0 ? crop.bottom : height;
    imaging::Rect area{crop.left, crop.top, right - crop.left, bottom - crop.top};
    if (area.width <= 0 || area.height <= 0) area = imaging::Rect{0, 0, width, height};
    return area;
}

}  // namespace

IUnknown* CNefExtractor::FindInterface(REFIID iid) {
    if (IsEqualIID(iid, IID_IExtractImage)) return static_cast<IExtractImage*>(this);
    if (IsEqualIID(iid, IID_IExtractImage2)) return static_cast<IExtractImage2*>(this);
    if (IsEqualIID(iid, IID_IPersistFile)) return static_cast<IPersistFile*>(this);
    if (IsEqualIID(iid, IID_IRunnableTask)) return static_cast<IRunnableTask*>(this);
    return nullptr;
}

STDMETHODIMP CNefExtractor::GetLocation(LPWSTR path, DWORD pathSize, DWORD* priority, const SIZE* size, DWORD,
                                        DWORD* flags) {
    if (!path || !priority || !flags) return S_FALSE;

    const shellext::ExtensionSettings& settings = Settings();
    // The shell is to draw neither an icon stamp nor a border on ours.
    *flags |= IEIFLAG_NOSTAMP | IEIFLAG_NOBORDER;
    if (settings.cacheThumbnails) *flags |= IEIFLAG_CACHE;

    if (size) {
        width = size->cx;
        height = size->cy;
    }

    if (pathSize > 0) {
        wchar_t wide[kFileNameBytes] = {};
        MultiByteToWideChar(CP_ACP, 0, fileName, -1, wide, int(kFileNameBytes));
        wide[kFileNameBytes - 1] = L'\0';
        const size_t length = std::min<size_t>(wcslen(wide), pathSize - 1);
        std::copy(wide, wide + length, path);
        path[length] = L'\0';
    }

    *priority = 1;
    if (settings.asyncCapable && (*flags & IEIFLAG_ASYNC) && !(*flags & IEIFLAG_SCREEN)) return E_PENDING;
    return S_OK;
}

HBITMAP CNefExtractor::MakeThumbnail() {
    if (width == 0) {
        width = kDefaultBox;
        height = kDefaultBox;
    }
    win32::MemoryDc dc;

    imaging::DecodedImage image;
    nef::CropRect crop;
    if (!nef::LoadPreview(fileName, width <= kSmallThumbnailWidth, image, crop)) return nullptr;
    if (image.width == 0 || image.height == 0) return nullptr;

    const imaging::Rect source = SourceArea(crop, image.width, image.height);
    const imaging::Rect fit = imaging::FitInBox(source.width, source.height, width, height);

    // Exactly the fitted size: the shell centres it in its own box.
    win32::Bitmap thumbnail(win32::CreateDib(dc.get(), fit.width, fit.height));
    if (!thumbnail) return nullptr;
    {
        win32::Selection selected(dc.get(), thumbnail.get());
        win32::Bitmap picture(win32::DibFromPixels(image.pixels.get(), image.width, image.height));
        image.pixels.reset();
        if (picture) win32::StretchDib(dc.get(), imaging::Rect{0, 0, fit.width, fit.height}, std::move(picture), source);
    }
    return thumbnail.release();
}

STDMETHODIMP CNefExtractor::Extract(HBITMAP* bitmap) {
    if (!bitmap) {
        taskState = IRTIR_TASK_SUSPENDED;
        return S_OK;
    }
    taskState = IRTIR_TASK_RUNNING;
    *bitmap = nullptr;

    HRESULT result = S_OK;
    try {
        *bitmap = MakeThumbnail();
    } catch (...) {
        // A damaged file or a full heap must never take the shell down.
        *bitmap = nullptr;
        result = E_UNEXPECTED;
    }
    taskState = IRTIR_TASK_FINISHED;
    return result;
}

STDMETHODIMP CNefExtractor::GetDateStamp(FILETIME* stamp) {
    if (!Settings().cacheThumbnails || !stamp) return S_FALSE;
    try {
        stamp->dwLowDateTime = 0;
        stamp->dwHighDateTime = 0;
        win32::FileHandle file(CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return S_FALSE;
        GetFileTime(file.get(), nullptr, nullptr, stamp);
        return S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

}  // namespace pixmoor
