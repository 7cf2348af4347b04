/*
 * Loads the file's small picture under the file's lock, then has the imaging factory copy it into
 * a bitmap. The bitmap owns its pixels, so it outlives both the local picture and the lock.
 */
#include "shellext/win32/wic/neffile.h"

#include <wincodec.h>

#include <climits>

namespace pixmoor {

using Microsoft::WRL::ComPtr;

HRESULT ImagingFactory(ComPtr<IWICImagingFactory>& factory) {
    return CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                            &factory);
}

HRESULT NefThumbnail(NefFile& file, IWICBitmapSource** thumbnail) {
    if (!thumbnail) return E_INVALIDARG;
    *thumbnail = nullptr;
    imaging::DecodedImage picture;
    HRESULT hr = ReadNefFile(file, [&](pmstd::source& bytes) {
        pmstd::ifstream in(bytes);
        const nef::LoadFailure failure = shellext::LoadFrameThumbnail(in, picture, &file.info.pages);
        // Only a lack of memory is passed on as an error; after other failures the test of picture
        // below decides.
        return failure == nef::LoadFailure::OutOfMemory ? E_OUTOFMEMORY : S_OK;
    });
    if (FAILED(hr)) return hr;
    if (!picture) return WINCODEC_ERR_CODECNOTHUMBNAIL;
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(hr = ImagingFactory(factory))) return hr;
    // The product is taken in 64 bits because the factory takes a UINT: 40000 by 40000 pixels need
    // at least 4800000000 bytes, above the limit of 4294967295.
    const uint64_t size = picture.Stride() * uint64_t(picture.height);
    if (size > UINT_MAX) return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    ComPtr<IWICBitmap> bitmap;
    hr = factory->CreateBitmapFromMemory(UINT(picture.width), UINT(picture.height), GUID_WICPixelFormat24bppBGR,
                                         UINT(picture.Stride()), UINT(size), picture.pixels.get(), &bitmap);
    if (FAILED(hr)) return hr;
    return bitmap->QueryInterface(IID_IWICBitmapSource, reinterpret_cast<void**>(thumbnail));
}

}  // namespace pixmoor
