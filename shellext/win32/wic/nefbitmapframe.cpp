/*
 * Serves one picture of the file as 24-bit pixels, at full or reduced size, together with its
 * metadata blocks. Both CopyPixels overloads check the request and then meet in CopyFrom, which
 * decodes under a lock, keeps the picture and copies the asked part out of it. Sizes, resolution
 * and blocks are read from file->info without a lock, so Attach must come before any other use and
 * the info must not change afterwards.
 */
#include "shellext/win32/wic/nefbitmapframe.h"

#include "shellext/win32/wic/nefmetadatareader.h"
#include "pixmoor/identifiers.h"
#include "shellext/win32/comobject.h"
#include "shellext/win32/loadresult.h"
#include "shellext/win32/wic/nefmetadatablock.h"

namespace pixmoor {

namespace {

imaging::Rect ToRect(const WICRect& r) { return {r.X, r.Y, r.Width, r.Height}; }

}  // namespace

IUnknown* CNefBitmapFrame::FindInterface(REFIID iid) {
    // The class has three IUnknown bases, so each answer is cast to one named interface. The frame
    // pointer also answers for IWICBitmapSource, which is its base.
    if (IsEqualIID(iid, IID_IWICBitmapSource) || IsEqualIID(iid, IID_IWICBitmapFrameDecode))
        return static_cast<IWICBitmapFrameDecode*>(this);
    if (IsEqualIID(iid, __uuidof(IWICBitmapSourceTransform))) return static_cast<IWICBitmapSourceTransform*>(this);
    if (IsEqualIID(iid, __uuidof(IWICMetadataBlockReader))) return static_cast<IWICMetadataBlockReader*>(this);
    return nullptr;
}

STDMETHODIMP CNefBitmapFrame::GetSize(UINT* width, UINT* height) {
    if (!width || !height) return E_INVALIDARG;
    *width = UINT(file->info.width);
    *height = UINT(file->info.height);
    return S_OK;
}

STDMETHODIMP CNefBitmapFrame::GetPixelFormat(WICPixelFormatGUID* format) {
    if (!format) return E_INVALIDARG;
    *format = GUID_WICPixelFormat24bppBGR;
    return S_OK;
}

STDMETHODIMP CNefBitmapFrame::GetResolution(double* dpiX, double* dpiY) {
    if (!dpiX || !dpiY) return E_INVALIDARG;
    *dpiX = file->info.resolution.x;
    *dpiY = file->info.resolution.y;
    return S_OK;
}

STDMETHODIMP CNefBitmapFrame::CopyPalette(IWICPalette*) { return WINCODEC_ERR_PALETTEUNAVAILABLE; }

STDMETHODIMP CNefBitmapFrame::CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize, BYTE* buffer) {
    const shellext::FrameInfo& info = file->info;
    imaging::Rect asked;
    if (rect) asked = ToRect(*rect);
    // For a whole frame of 6000 by 4000 pixels a row takes 6000 * 3 = 18000 bytes, so a stride of
    // 17999 is refused.
    const std::optional<imaging::Rect> area =
        shellext::CheckCopy(rect ? &asked : nullptr, info.width, info.height, stride, bufferSize);
    if (!area) return E_INVALIDARG;
    // An empty area succeeds before the buffer is looked at, so a null buffer is accepted and
    // nothing is decoded.
    if (area->width == 0 || area->height == 0) return S_OK;
    if (!buffer) return E_INVALIDARG;
    return CopyFrom(shellext::NativeSize{info.width, info.height, {}}, *area, 1, stride, buffer);
}

HRESULT CNefBitmapFrame::CopyFrom(const shellext::NativeSize& size, const imaging::Rect& area, int orientation,
                                  UINT stride, BYTE* buffer) {
    // The lock is held through the copy as well as the decode: a caller asking for another size
    // would otherwise replace kept while its rows are being read. The file's reading lock is taken
    // inside this one, so code that holds that lock must not call in here.
    std::lock_guard<std::mutex> hold(keeping);
    if (!kept || kept.width != size.width || kept.height != size.height) {
        // failure starts as S_OK, so the remembered size counts only after a decode has failed.
        if (FAILED(failure) && failedWidth == size.width && failedHeight == size.height) return failure;
        // One picture at a time: the old one goes before the new is made.
        kept = imaging::DecodedImage();
        imaging::DecodedImage decoded;
        HRESULT hr = ReadNefFile(*file, [&](pmstd::source& bytes) {
            pmstd::ifstream in(bytes);
            // The pages Initialize read: no second reading of the directories.
            return LoadFailureResult(shellext::LoadFramePicture(in, size, decoded, &file->info.pages));
        });
        // A stream that changed under the decoder, or a scale the decoder
        // chose differently, is not the frame it promised.
        if (SUCCEEDED(hr) && (decoded.width != size.width || decoded.height != size.height)) hr = WINCODEC_ERR_BADIMAGE;
        // kept was emptied before the attempt, so a failure at one size also gives up the picture
        // of another, which is decoded again when next asked for.
        if (FAILED(hr)) {
            // Memory may come back; a broken file does not mend.
            if (hr != E_OUTOFMEMORY) {
                // One failure is remembered, the latest: after failures at two sizes, only the
                // second is answered without a new decode.
                failure = hr;
                failedWidth = size.width;
                failedHeight = size.height;
            }
            return hr;
        }
        kept = std::move(decoded);
    }
    // The area is in the coordinates of the unturned picture. If the copy fails the picture stays
    // kept, so a retry at the same size does not decode again.
    return shellext::CopyTurned(kept.View(), area, orientation, buffer, stride) ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CNefBitmapFrame::GetMetadataQueryReader(IWICMetadataQueryReader** reader) {
    if (!reader) return E_INVALIDARG;
    *reader = nullptr;
    return CreateNefMetadataReader(file->info.blocks, "/", reader);
}

// Having no colour contexts is a success with a count of 0, not an error; the caller's array is
// left untouched.
STDMETHODIMP CNefBitmapFrame::GetColorContexts(UINT, IWICColorContext**, UINT* actual) {
    if (!actual) return E_INVALIDARG;
    *actual = 0;
    return S_OK;
}

STDMETHODIMP CNefBitmapFrame::GetThumbnail(IWICBitmapSource** thumbnail) { return NefThumbnail(*file, thumbnail); }

STDMETHODIMP CNefBitmapFrame::CopyPixels(const WICRect* rect, UINT width, UINT height, WICPixelFormatGUID* format,
                                         WICBitmapTransformOptions transform, UINT stride, UINT bufferSize,
                                         BYTE* buffer) {
    if (!format) return E_INVALIDARG;
    if (!IsEqualGUID(*format, GUID_WICPixelFormat24bppBGR)) return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    // An empty optional from either call means a transform or a size that cannot be served, and
    // both end in E_INVALIDARG.
    const std::optional<int> orientation = shellext::OrientationForTransform(uint32_t(transform));
    const std::optional<shellext::NativeSize> size = shellext::NativeSizeOf(file->info, width, height);
    if (!orientation || !size) return E_INVALIDARG;

    // The rectangle lies in the scaled picture; the buffer holds it turned.
    imaging::Rect asked;
    if (rect) asked = ToRect(*rect);
    // This call tests the rectangle alone: the stride given is exactly one full row of the scaled
    // picture and the buffer size is the largest possible. The caller's own stride and buffer are
    // tested below, once the turned size is known.
    const std::optional<imaging::Rect> area = shellext::CheckCopy(
        rect ? &asked : nullptr, size->width, size->height, uint64_t(size->width) * 3, UINT64_MAX);
    if (!area) return E_INVALIDARG;
    // A quarter turn of a 300 by 200 area gives 200 by 300, so a row in the buffer takes 600 bytes
    // instead of 900.
    const imaging::Rect turned = shellext::TurnedSize(*area, *orientation);
    if (!shellext::CheckCopy(nullptr, turned.width, turned.height, stride, bufferSize)) return E_INVALIDARG;
    if (area->width == 0 || area->height == 0) return S_OK;
    if (!buffer) return E_INVALIDARG;
    return CopyFrom(*size, *area, *orientation, stride, buffer);
}

STDMETHODIMP CNefBitmapFrame::GetClosestSize(UINT* width, UINT* height) {
    if (!width || !height) return E_INVALIDARG;
    // Both arguments are read as the wish and then overwritten with the answer. The scaling
    // CopyPixels refuses sizes that NativeSizeOf does not accept, so callers ask here first.
    const shellext::NativeSize size = shellext::ClosestSize(file->info, *width, *height);
    *width = UINT(size.width);
    *height = UINT(size.height);
    return S_OK;
}

STDMETHODIMP CNefBitmapFrame::GetClosestPixelFormat(WICPixelFormatGUID* format) {
    // The format passed in is not looked at: the answer is the one format the scaling CopyPixels
    // accepts.
    if (!format) return E_INVALIDARG;
    *format = GUID_WICPixelFormat24bppBGR;
    return S_OK;
}

STDMETHODIMP CNefBitmapFrame::DoesSupportTransform(WICBitmapTransformOptions transform, BOOL* supported) {
    if (!supported) return E_INVALIDARG;
    *supported = shellext::OrientationForTransform(uint32_t(transform)) ? TRUE : FALSE;
    return S_OK;
}

STDMETHODIMP CNefBitmapFrame::GetContainerFormat(GUID* format) {
    if (!format) return E_INVALIDARG;
    *format = GUID_ContainerFormatNef;
    return S_OK;
}

STDMETHODIMP CNefBitmapFrame::GetCount(UINT* count) {
    if (!count) return E_INVALIDARG;
    *count = file->info.blocks ? UINT(file->info.blocks->blocks.size()) : 0;
    return S_OK;
}

STDMETHODIMP CNefBitmapFrame::GetReaderByIndex(UINT index, IWICMetadataReader** reader) {
    // The index goes on unchecked, because CreateBlockReader tests it, the blocks and the out
    // pointer.
    return CreateBlockReader(file->info.blocks, index, reader);
}

STDMETHODIMP CNefBitmapFrame::GetEnumerator(IEnumUnknown** readers) {
    if (!readers) return E_INVALIDARG;
    *readers = nullptr;  // also when there are no blocks to enumerate
    // The enumerator dereferences the blocks without a test, so null has to stop here, although
    // GetCount reports the same state as 0.
    if (!file->info.blocks) return E_INVALIDARG;
    return CreateBlockReaders(file->info.blocks, readers);
}

}  // namespace pixmoor
