/*
 * Makes in-process COM objects of the registered classes, puts one request to each and returns the
 * HRESULTs with whatever came back. A file path goes in through CreateLoaded, a stream through
 * CreateOnStream, and a failure there returns early with the later fields at their defaults. The
 * 8-bit overloads widen the path and forward to the UTF-16 ones. The caller must have COM running
 * on its thread first, since nothing here starts it.
 */
#include "shellext/win32/client/shellclient.h"

#include <shlwapi.h>

#include "pixmoor/identifiers.h"

namespace shellclient {

Extraction ExtractThumbnail(const std::wstring& path, int width, int height) {
    Extraction result;
    ComPtr<IExtractImage> extractor;
    result.created = CreateLoaded(pixmoor::CLSID_NefExtractor, path, extractor);
    if (FAILED(result.created)) return result;
    wchar_t location[MAX_PATH];
    DWORD priority = 0;
    result.flags = IEIFLAG_ASYNC;
    SIZE size = {width, height};
    // Runs before Extract because it carries the box and colour depth. Its result is only
    // recorded: having been offered IEIFLAG_ASYNC, an extractor may answer E_PENDING, a failure
    // code after which Extract is still due.
    result.location = extractor->GetLocation(location, MAX_PATH, &priority, &size, 24, &result.flags);
    HBITMAP bitmap = nullptr;
    result.extracted = extractor->Extract(&bitmap);
    result.bitmap.reset(bitmap);
    return result;
}

InfoTip QueryInfoTip(const std::wstring& path) {
    InfoTip tip;
    ComPtr<IQueryInfo> object;
    tip.result = CreateLoaded(pixmoor::CLSID_NefTip, path, object, IID_IQueryInfo);
    if (FAILED(tip.result)) return tip;
    wchar_t* text = nullptr;
    tip.result = object->GetInfoTip(0, &text);
    // Tests the pointer, not the HRESULT, so a text is converted and freed whatever code came with
    // it.
    if (text) {
        tip.received = true;
        tip.text = win32::WideToAnsi(text);
        ComPtr<IMalloc> allocator;
        if (SUCCEEDED(SHGetMalloc(&allocator))) allocator->Free(text);
    }
    return tip;
}

HRESULT CreateOnStream(const CLSID& clsid, IStream* stream, ComPtr<IInitializeWithStream>& out) {
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IInitializeWithStream, &out);
    if (FAILED(hr)) return hr;
    return out->Initialize(stream, STGM_READ);
}

HRESULT OpenFileStream(const std::wstring& path, ComPtr<IStream>& out) {
    return SHCreateStreamOnFileW(path.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE, &out);
}

HRESULT OpenFileStream(const std::string& path, ComPtr<IStream>& out) {
    return OpenFileStream(win32::AnsiToWide(path), out);
}

Extraction ExtractThumbnail(const std::string& path, int width, int height) {
    return ExtractThumbnail(win32::AnsiToWide(path), width, height);
}

InfoTip QueryInfoTip(const std::string& path) { return QueryInfoTip(win32::AnsiToWide(path)); }

ProviderThumbnail ProvideThumbnail(IStream* stream, UINT cx) {
    ProviderThumbnail result;
    ComPtr<IInitializeWithStream> init;
    result.result = CreateOnStream(pixmoor::CLSID_NefThumbnailProvider, stream, init);
    if (FAILED(result.result)) return result;
    ComPtr<IThumbnailProvider> provider;
    // Asks the same object for its other interface; a second object would not have the stream.
    result.result = init.As(&provider);
    if (FAILED(result.result)) return result;
    HBITMAP bitmap = nullptr;
    result.result = provider->GetThumbnail(cx, &bitmap, &result.alpha);
    result.bitmap.reset(bitmap);
    return result;
}

}  // namespace shellclient
