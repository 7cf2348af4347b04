// The imaging component's decoder of .nef files: one frame, the file's
// largest embedded picture. A stream that is not ours is handed whole to the
// system's TIFF decoder and every call passed on to it, because arbitration
// that takes the first matching pattern (Wine's) would otherwise give every
// TIFF file to this class.
#pragma once
#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <memory>
#include <mutex>

#include "shellext/win32/wic/neffile.h"

namespace pixmoor {

class CNefBitmapDecoder : public IWICBitmapDecoder {
public:
    IUnknown* FindInterface(REFIID iid);

    // CanDecodeAllImages and CanDecodeThumbnail for our files, 0 for any
    // other, so that plain TIFF files stay with the TIFF decoder; the
    // stream's position is kept.
    STDMETHODIMP QueryCapability(IStream* stream, DWORD* capability) override;
    // Reads the file once. A second call gives WINCODEC_ERR_WRONGSTATE.
    STDMETHODIMP Initialize(IStream* stream, WICDecodeOptions options) override;
    STDMETHODIMP GetContainerFormat(GUID* format) override;
    STDMETHODIMP GetDecoderInfo(IWICBitmapDecoderInfo** info) override;
    STDMETHODIMP CopyPalette(IWICPalette* palette) override;
    STDMETHODIMP GetMetadataQueryReader(IWICMetadataQueryReader** reader) override;
    // The frame itself.
    STDMETHODIMP GetPreview(IWICBitmapSource** source) override;
    STDMETHODIMP GetColorContexts(UINT count, IWICColorContext** contexts, UINT* actual) override;
    // The file's small RGB picture, upright.
    STDMETHODIMP GetThumbnail(IWICBitmapSource** thumbnail) override;
    STDMETHODIMP GetFrameCount(UINT* count) override;
    STDMETHODIMP GetFrame(UINT index, IWICBitmapFrameDecode** frame) override;

protected:
    CNefBitmapDecoder() = default;
    ~CNefBitmapDecoder() = default;

private:
    // The answer of the TIFF decoder when the stream went to it, else ours
    // over the file; WINCODEC_ERR_NOTINITIALIZED before Initialize.
    template <class Theirs, class Ours>
    HRESULT Answer(Theirs theirs, Ours ours);

    std::mutex state;
    bool initialised = false;
    std::shared_ptr<NefFile> file;                      // ours
    Microsoft::WRL::ComPtr<IWICBitmapDecoder> handedOn;  // or the TIFF decoder's
};

}  // namespace pixmoor
