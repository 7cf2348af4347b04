/*
 * Answers the imaging component's decoder calls for a stream, either from its own reading of the
 * file or by passing them to the system's TIFF decoder. Initialize reads the frame information and
 * settles which of the two it will be; Answer then routes the later calls by that choice.
 * QueryCapability stands apart: it reads into a file record of its own and leaves the decoder as
 * it was. Frames and thumbnails are made from the shared NefFile, whose own lock guards the
 * stream.
 */
#include "shellext/win32/wic/nefbitmapdecoder.h"

#include <new>

#include "pixmoor/identifiers.h"
#include "shellext/win32/comobject.h"
#include "shellext/win32/wic/nefbitmapframe.h"

namespace pixmoor {

using Microsoft::WRL::ComPtr;

namespace {

constexpr DWORD kOurCapability = WICBitmapDecoderCapabilityCanDecodeAllImages | WICBitmapDecoderCapabilityCanDecodeThumbnail;

// A reader failure is an error here only when memory ran out. Any other stays in file.info while
// the result is S_OK, so the callers must ask info.Ours() before they use the rest.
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

IUnknown* CNefBitmapDecoder::FindInterface(REFIID iid) {
    return IsEqualIID(iid, IID_IWICBitmapDecoder) ? static_cast<IWICBitmapDecoder*>(this) : nullptr;
}

// Takes the choice under the lock but makes the call after letting it go. GetPreview's branch
// calls GetFrame, which comes back here: std::mutex is not recursive, so calling with the lock
// held would block the thread on itself. The local copies keep the file or the TIFF decoder alive
// during the call.
template <class Theirs, class Ours>
HRESULT CNefBitmapDecoder::Answer(Theirs theirs, Ours ours) {
    std::shared_ptr<NefFile> ourFile;
    ComPtr<IWICBitmapDecoder> other;
    {
        // Set once by Initialize, read-only afterwards.
        std::lock_guard<std::mutex> hold(state);
        if (!initialised) return WINCODEC_ERR_NOTINITIALIZED;
        ourFile = file;
        other = handedOn;
    }
    return other ? theirs(other.Get()) : ours(ourFile);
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
    // Put back before either result is looked at, so that a failed read also tries to leave the
    // stream where it was; the read's error is reported ahead of this one.
    const HRESULT restored = stream->Seek(back, STREAM_SEEK_SET, nullptr);
    if (FAILED(hr)) return hr;
    if (FAILED(restored)) return restored;
    *capability = probe.info.Ours() ? kOurCapability : 0;
    return S_OK;
}

STDMETHODIMP CNefBitmapDecoder::Initialize(IStream* stream, WICDecodeOptions options) {
    // The lock is held through the reading, so two threads cannot both initialise. The members are
    // set only on success: after a failure initialised is still false and Initialize may be called
    // again.
    std::lock_guard<std::mutex> hold(state);
    if (initialised) return WINCODEC_ERR_WRONGSTATE;
    if (!stream) return E_INVALIDARG;
    std::shared_ptr<NefFile> read;
    try {
        read = std::make_shared<NefFile>();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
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
    // Reading the information moves the stream, and the TIFF decoder is to see it from its first
    // byte.
    if (FAILED(hr = RewindStream(stream)) || FAILED(hr = tiff->Initialize(stream, options))) return hr;
    handedOn = std::move(tiff);
    initialised = true;
    return S_OK;
}

STDMETHODIMP CNefBitmapDecoder::GetContainerFormat(GUID* format) {
    if (!format) return E_INVALIDARG;
    return Answer([&](IWICBitmapDecoder* tiff) { return tiff->GetContainerFormat(format); },
                  [&](const std::shared_ptr<NefFile>&) {
                      *format = GUID_ContainerFormatNef;
                      return S_OK;
                  });
}

STDMETHODIMP CNefBitmapDecoder::GetDecoderInfo(IWICBitmapDecoderInfo** info) {
    if (!info) return E_INVALIDARG;
    *info = nullptr;
    auto ours = [&](const std::shared_ptr<NefFile>&) {
        ComPtr<IWICImagingFactory> factory;
        ComPtr<IWICComponentInfo> component;
        HRESULT hr = ImagingFactory(factory);
        if (FAILED(hr) || FAILED(hr = factory->CreateComponentInfo(CLSID_NefBitmapDecoder, &component))) return hr;
        return component->QueryInterface(IID_IWICBitmapDecoderInfo, reinterpret_cast<void**>(info));
    };
    // Also before Initialize: the class is known.
    const HRESULT hr = Answer([&](IWICBitmapDecoder* tiff) { return tiff->GetDecoderInfo(info); }, ours);
    // ours does not look at its argument, so a null file will do here.
    return hr == WINCODEC_ERR_NOTINITIALIZED ? ours(nullptr) : hr;
}

STDMETHODIMP CNefBitmapDecoder::CopyPalette(IWICPalette* palette) {
    return Answer([&](IWICBitmapDecoder* tiff) { return tiff->CopyPalette(palette); },
                  [](const std::shared_ptr<NefFile>&) { return WINCODEC_ERR_PALETTEUNAVAILABLE; });
}

STDMETHODIMP CNefBitmapDecoder::GetMetadataQueryReader(IWICMetadataQueryReader** reader) {
    if (!reader) return E_INVALIDARG;
    *reader = nullptr;
    // The metadata is the frame's.
    return Answer([&](IWICBitmapDecoder* tiff) { return tiff->GetMetadataQueryReader(reader); },
                  [](const std::shared_ptr<NefFile>&) { return WINCODEC_ERR_UNSUPPORTEDOPERATION; });
}

STDMETHODIMP CNefBitmapDecoder::GetPreview(IWICBitmapSource** source) {
    if (!source) return E_INVALIDARG;
    *source = nullptr;
    return Answer([&](IWICBitmapDecoder* tiff) { return tiff->GetPreview(source); },
                  [&](const std::shared_ptr<NefFile>&) {
                      ComPtr<IWICBitmapFrameDecode> frame;
                      HRESULT hr = GetFrame(0, &frame);
                      if (FAILED(hr)) return hr;
                      // The frame comes from GetFrame, so the preview is a full frame object seen
                      // as a plain bitmap source. The local pointer drops its reference on return;
                      // the caller keeps the one QueryInterface added.
                      return frame->QueryInterface(IID_IWICBitmapSource, reinterpret_cast<void**>(source));
                  });
}

STDMETHODIMP CNefBitmapDecoder::GetColorContexts(UINT count, IWICColorContext** contexts, UINT* actual) {
    return Answer([&](IWICBitmapDecoder* tiff) { return tiff->GetColorContexts(count, contexts, actual); },
                  [&](const std::shared_ptr<NefFile>&) {
                      // For our files count and contexts are not looked at: zero contexts is the
                      // whole answer.
                      if (!actual) return E_INVALIDARG;
                      *actual = 0;
                      return S_OK;
                  });
}

STDMETHODIMP CNefBitmapDecoder::GetThumbnail(IWICBitmapSource** thumbnail) {
    if (!thumbnail) return E_INVALIDARG;
    *thumbnail = nullptr;
    return Answer([&](IWICBitmapDecoder* tiff) { return tiff->GetThumbnail(thumbnail); },
                  [&](const std::shared_ptr<NefFile>& ours) { return NefThumbnail(*ours, thumbnail); });
}

STDMETHODIMP CNefBitmapDecoder::GetFrameCount(UINT* count) {
    if (!count) return E_INVALIDARG;
    return Answer([&](IWICBitmapDecoder* tiff) { return tiff->GetFrameCount(count); },
                  [&](const std::shared_ptr<NefFile>&) {
                      *count = 1;
                      return S_OK;
                  });
}

STDMETHODIMP CNefBitmapDecoder::GetFrame(UINT index, IWICBitmapFrameDecode** frame) {
    if (!frame) return E_INVALIDARG;
    *frame = nullptr;
    return Answer([&](IWICBitmapDecoder* tiff) { return tiff->GetFrame(index, frame); },
                  [&](const std::shared_ptr<NefFile>& ours) {
                      if (index != 0) return WINCODEC_ERR_FRAMEMISSING;
                      ComPtr<IWICBitmapFrameDecode> made;
                      HRESULT hr = ComObject<CNefBitmapFrame>::Create(nullptr, IID_IWICBitmapFrameDecode, &made);
                      if (FAILED(hr)) return hr;
                      // The frame's methods use its file without a null check, so this must come
                      // before the pointer is given out. The frame shares ownership of the file
                      // and may outlive the decoder. Each call makes a new frame with its own kept
                      // picture, so two frames decode separately.
                      static_cast<CNefBitmapFrame*>(made.Get())->Attach(ours);
                      *frame = made.Detach();
                      return S_OK;
                  });
}

}  // namespace pixmoor
