#include "shellext/win32/wic/nefbitmapdecoder.h"

#include "pixmoor/identifiers.h"
#include "shellext/win32/comobject.h"
#include "shellext/win32/wic/nefbitmapframe.h"

namespace pixmoor {

using Microsoft::WRL::ComPtr;

namespace {

constexpr DWORD kOurCapability = WICBitmapDecoderCapabilityCanDecodeAllImages | WICBitmapDecoderCapabilityCanDecodeThumbnail;

HRESULT ImagingFactory(ComPtr<IWICImagingFactory>& factory) {
    return CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                            &factory);
}

HRESULT ReadInfo(NefFile& file) {
    return ReadNefFile(file, [&](pmstd::source& bytes) {
        file.info = shellext::ReadFrameInfo(bytes);
        return file.info.failure == nef::LoadFailure::OutOfMemory ? E_OUTOFMEMORY : S_OK;
    });
}

HRESULT RewindStream(IStream* stream) {
    LARGE_INTEGER start{};
    return stream->Seek(start, STREAM_SEEK_SET, nullptr);
}

}  // namespace

HRESULT LoadFailureResult(nef::LoadFailure failure) {
    switch (failure) {
        case nef::LoadFailure::None: return S_OK;
        case nef::LoadFailure::PastLimit: return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
        case nef::LoadFailure::OutOfMemory: return E_OUTOFMEMORY;
        case nef::LoadFailure::NotTiff:
        case nef::LoadFailure::NoPicture: break;
    }
    return WINCODEC_ERR_BADIMAGE;
}

HRESULT NefThumbnail(NefFile& file, IWICBitmapSource** thumbnail) {
    if (!thumbnail) return E_INVALIDARG;
    *thumbnail = nullptr;
    imaging::DecodedImage picture;
    HRESULT hr = ReadNefFile(file, [&](pmstd::source& bytes) {
        pmstd::ifstream in(bytes);
        const nef::LoadFailure failure = shellext::LoadFrameThumbnail(in, picture);
        return failure == nef::LoadFailure::OutOfMemory ? E_OUTOFMEMORY : S_OK;
    });
    if (FAILED(hr)) return hr;
    if (!picture) return WINCODEC_ERR_CODECNOTHUMBNAIL;
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(hr = ImagingFactory(factory))) return hr;
    const uint64_t size = picture.Stride() * uint64_t(picture.height);
    if (size > UINT_MAX) return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    ComPtr<IWICBitmap> bitmap;
    hr = factory->CreateBitmapFromMemory(UINT(picture.width), UINT(picture.height), GUID_WICPixelFormat24bppBGR,
                                         UINT(picture.Stride()), UINT(size), picture.pixels.get(), &bitmap);
    if (FAILED(hr)) return hr;
    return bitmap->QueryInterface(IID_IWICBitmapSource, reinterpret_cast<void**>(thumbnail));
}

IUnknown* CNefBitmapDecoder::FindInterface(REFIID iid) {
    return IsEqualIID(iid, IID_IWICBitmapDecoder) ? static_cast<IWICBitmapDecoder*>(this) : nullptr;
}

HRESULT CNefBitmapDecoder::State(std::shared_ptr<NefFile>& ours, ComPtr<IWICBitmapDecoder>& other) {
    std::lock_guard<std::mutex> hold(state);
    if (!initialised) return WINCODEC_ERR_NOTINITIALIZED;
    ours = file;
    other = handedOn;
    return S_OK;
}

STDMETHODIMP CNefBitmapDecoder::QueryCapability(IStream* stream, DWORD* capability) {
    if (!stream || !capability) return E_INVALIDARG;
    *capability = 0;
    LARGE_INTEGER none{};
    ULARGE_INTEGER position{};
    HRESULT hr = stream->Seek(none, STREAM_SEEK_CUR, &position);
    if (FAILED(hr)) return hr;
    NefFile probe;
    probe.stream = stream;
    hr = ReadInfo(probe);
    LARGE_INTEGER back;
    back.QuadPart = LONGLONG(position.QuadPart);
    const HRESULT restored = stream->Seek(back, STREAM_SEEK_SET, nullptr);
    if (FAILED(hr)) return hr;
    if (FAILED(restored)) return restored;
    *capability = probe.info.Ours() ? kOurCapability : 0;
    return S_OK;
}

STDMETHODIMP CNefBitmapDecoder::Initialize(IStream* stream, WICDecodeOptions options) {
    std::lock_guard<std::mutex> hold(state);
    if (initialised) return WINCODEC_ERR_WRONGSTATE;
    if (!stream) return E_INVALIDARG;
    auto read = std::make_shared<NefFile>();
    read->stream = stream;
    HRESULT hr = ReadInfo(*read);
    if (FAILED(hr)) return hr;
    if (read->info.Ours()) {
        file = std::move(read);
        initialised = true;
        return S_OK;
    }
    // Not ours: the whole stream goes to the TIFF decoder, which answers
    // every call from now on.
    ComPtr<IWICBitmapDecoder> tiff;
    if (FAILED(hr = CoCreateInstance(CLSID_WICTiffDecoder, nullptr, CLSCTX_INPROC_SERVER, IID_IWICBitmapDecoder,
                                     &tiff)))
        return hr;
    if (FAILED(hr = RewindStream(stream)) || FAILED(hr = tiff->Initialize(stream, options))) return hr;
    handedOn = std::move(tiff);
    initialised = true;
    return S_OK;
}

STDMETHODIMP CNefBitmapDecoder::GetContainerFormat(GUID* format) {
    if (!format) return E_INVALIDARG;
    std::shared_ptr<NefFile> ours;
    ComPtr<IWICBitmapDecoder> other;
    HRESULT hr = State(ours, other);
    if (FAILED(hr)) return hr;
    if (other) return other->GetContainerFormat(format);
    *format = GUID_ContainerFormatNef;
    return S_OK;
}

STDMETHODIMP CNefBitmapDecoder::GetDecoderInfo(IWICBitmapDecoderInfo** info) {
    if (!info) return E_INVALIDARG;
    *info = nullptr;
    std::shared_ptr<NefFile> ours;
    ComPtr<IWICBitmapDecoder> other;
    if (SUCCEEDED(State(ours, other)) && other) return other->GetDecoderInfo(info);
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICComponentInfo> component;
    HRESULT hr = ImagingFactory(factory);
    if (FAILED(hr) || FAILED(hr = factory->CreateComponentInfo(CLSID_NefBitmapDecoder, &component))) return hr;
    return component->QueryInterface(IID_IWICBitmapDecoderInfo, reinterpret_cast<void**>(info));
}

STDMETHODIMP CNefBitmapDecoder::CopyPalette(IWICPalette* palette) {
    std::shared_ptr<NefFile> ours;
    ComPtr<IWICBitmapDecoder> other;
    HRESULT hr = State(ours, other);
    if (FAILED(hr)) return hr;
    return other ? other->CopyPalette(palette) : WINCODEC_ERR_PALETTEUNAVAILABLE;
}

STDMETHODIMP CNefBitmapDecoder::GetMetadataQueryReader(IWICMetadataQueryReader** reader) {
    if (!reader) return E_INVALIDARG;
    *reader = nullptr;
    std::shared_ptr<NefFile> ours;
    ComPtr<IWICBitmapDecoder> other;
    HRESULT hr = State(ours, other);
    if (FAILED(hr)) return hr;
    // The metadata is the frame's.
    return other ? other->GetMetadataQueryReader(reader) : WINCODEC_ERR_UNSUPPORTEDOPERATION;
}

STDMETHODIMP CNefBitmapDecoder::GetPreview(IWICBitmapSource** source) {
    if (!source) return E_INVALIDARG;
    *source = nullptr;
    std::shared_ptr<NefFile> ours;
    ComPtr<IWICBitmapDecoder> other;
    HRESULT hr = State(ours, other);
    if (FAILED(hr)) return hr;
    if (other) return other->GetPreview(source);
    ComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(hr = GetFrame(0, &frame))) return hr;
    return frame->QueryInterface(IID_IWICBitmapSource, reinterpret_cast<void**>(source));
}

STDMETHODIMP CNefBitmapDecoder::GetColorContexts(UINT count, IWICColorContext** contexts, UINT* actual) {
    std::shared_ptr<NefFile> ours;
    ComPtr<IWICBitmapDecoder> other;
    HRESULT hr = State(ours, other);
    if (FAILED(hr)) return hr;
    if (other) return other->GetColorContexts(count, contexts, actual);
    if (!actual) return E_INVALIDARG;
    *actual = 0;
    return S_OK;
}

STDMETHODIMP CNefBitmapDecoder::GetThumbnail(IWICBitmapSource** thumbnail) {
    if (!thumbnail) return E_INVALIDARG;
    *thumbnail = nullptr;
    std::shared_ptr<NefFile> ours;
    ComPtr<IWICBitmapDecoder> other;
    HRESULT hr = State(ours, other);
    if (FAILED(hr)) return hr;
    return other ? other->GetThumbnail(thumbnail) : NefThumbnail(*ours, thumbnail);
}

STDMETHODIMP CNefBitmapDecoder::GetFrameCount(UINT* count) {
    if (!count) return E_INVALIDARG;
    std::shared_ptr<NefFile> ours;
    ComPtr<IWICBitmapDecoder> other;
    HRESULT hr = State(ours, other);
    if (FAILED(hr)) return hr;
    if (other) return other->GetFrameCount(count);
    *count = 1;
    return S_OK;
}

STDMETHODIMP CNefBitmapDecoder::GetFrame(UINT index, IWICBitmapFrameDecode** frame) {
    if (!frame) return E_INVALIDARG;
    *frame = nullptr;
    std::shared_ptr<NefFile> ours;
    ComPtr<IWICBitmapDecoder> other;
    HRESULT hr = State(ours, other);
    if (FAILED(hr)) return hr;
    if (other) return other->GetFrame(index, frame);
    if (index != 0) return WINCODEC_ERR_FRAMEMISSING;
    ComPtr<IWICBitmapFrameDecode> made;
    if (FAILED(hr = ComObject<CNefBitmapFrame>::Create(nullptr, IID_IWICBitmapFrameDecode, &made))) return hr;
    static_cast<CNefBitmapFrame*>(made.Get())->Attach(std::move(ours));
    *frame = made.Detach();
    return S_OK;
}

}  // namespace pixmoor
