// The one frame of a NEF: its largest embedded picture, upright and
// uncropped, as 24-bit blue-green-red pixels. Through its source transform
// a caller that wants a smaller picture gets the DCT-scaled decode, which
// is what keeps thumbnails of many large files fast.
#pragma once
#include <windows.h>
#include <wincodec.h>
#include <wincodecsdk.h>

#include <memory>
#include <mutex>

#include "imaging/image.h"
#include "shellext/win32/wic/neffile.h"
#include "shellext/win32/wic/sourcetransform.h"

namespace pixmoor {

class CNefBitmapFrame : public IWICBitmapFrameDecode,
                        public IWICBitmapSourceTransform,
                        public IWICMetadataBlockReader {
public:
    IUnknown* FindInterface(REFIID iid);
    // Made by the decoder, before the frame is handed out.
    void Attach(std::shared_ptr<NefFile> shared) { file = std::move(shared); }

    // IWICBitmapSource
    STDMETHODIMP GetSize(UINT* width, UINT* height) override;
    STDMETHODIMP GetPixelFormat(WICPixelFormatGUID* format) override;
    STDMETHODIMP GetResolution(double* dpiX, double* dpiY) override;
    STDMETHODIMP CopyPalette(IWICPalette* palette) override;
    // A null rectangle is the whole frame; one not inside it, a stride
    // shorter than its rows or a buffer shorter than they need gives
    // E_INVALIDARG.
    STDMETHODIMP CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize, BYTE* buffer) override;

    // IWICBitmapFrameDecode. The query reader is built on the blocks of the
    // block reader below.
    STDMETHODIMP GetMetadataQueryReader(IWICMetadataQueryReader** reader) override;
    STDMETHODIMP GetColorContexts(UINT count, IWICColorContext** contexts, UINT* actual) override;
    STDMETHODIMP GetThumbnail(IWICBitmapSource** thumbnail) override;

    // IWICBitmapSourceTransform: scale, then the rectangle (in the scaled
    // picture), then the turn; 24bpp BGR only.
    STDMETHODIMP CopyPixels(const WICRect* rect, UINT width, UINT height, WICPixelFormatGUID* format,
                            WICBitmapTransformOptions transform, UINT stride, UINT bufferSize, BYTE* buffer) override;
    STDMETHODIMP GetClosestSize(UINT* width, UINT* height) override;
    STDMETHODIMP GetClosestPixelFormat(WICPixelFormatGUID* format) override;
    STDMETHODIMP DoesSupportTransform(WICBitmapTransformOptions transform, BOOL* supported) override;

    // IWICMetadataBlockReader: the first directory's block, then the EXIF
    // block when the file has one (nefmetadatablock.h).
    STDMETHODIMP GetContainerFormat(GUID* format) override;
    STDMETHODIMP GetCount(UINT* count) override;
    STDMETHODIMP GetReaderByIndex(UINT index, IWICMetadataReader** reader) override;
    STDMETHODIMP GetEnumerator(IEnumUnknown** readers) override;

protected:
    CNefBitmapFrame() = default;
    ~CNefBitmapFrame() = default;

private:
    // Copies from the picture at size (decoding it unless it is the one
    // kept), turned by orientation.
    HRESULT CopyFrom(const shellext::NativeSize& size, const imaging::Rect& area, int orientation, UINT stride,
                     BYTE* buffer);

    std::shared_ptr<NefFile> file;
    // The last picture decoded, at one size: callers such as scalers copy a
    // few rows at a time, and each copy must not decode the file again.
    std::mutex keeping;
    imaging::DecodedImage kept;
    // The last decode that failed for the file's sake, and its size, for the
    // same reason.
    HRESULT failure = S_OK;
    int32_t failedWidth = 0;
    int32_t failedHeight = 0;
};

}  // namespace pixmoor
