// What a client of Pixmoor's registered classes does, the way the shell
// does it: COM for the thread, an object made by CoCreateInstance with its
// file loaded through IPersistFile, a thumbnail by GetLocation and
// Extract, an info tip by GetInfoTip; and, as the shell's modern path does
// it, an object initialised with a stream, a thumbnail by GetThumbnail.
#pragma once
#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <thumbcache.h>

#include <string>

#include "win32/dib.h"
#include "win32/handles.h"
#include "win32/widetext.h"

namespace shellclient {

using Microsoft::WRL::ComPtr;

// COM for the calling thread, single-threaded apartment like the shell's.
class Apartment {
public:
    Apartment() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~Apartment() {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
    HRESULT result() const { return hr_; }

private:
    HRESULT hr_;
};

// A registered class through CoCreateInstance, with the file loaded
// through IPersistFile when path is given. The shell hands over UTF-16
// names; an 8-bit path is taken in the ANSI code page.
template <class I>
HRESULT CreateLoaded(const CLSID& clsid, const std::wstring& path, ComPtr<I>& out, REFIID iid = __uuidof(I)) {
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, &out);
    if (FAILED(hr) || path.empty()) return hr;
    ComPtr<IPersistFile> persist;
    hr = out->QueryInterface(IID_IPersistFile, &persist);
    if (FAILED(hr)) return hr;
    return persist->Load(path.c_str(), STGM_READ);
}
template <class I>
HRESULT CreateLoaded(const CLSID& clsid, const std::string& path, ComPtr<I>& out, REFIID iid = __uuidof(I)) {
    return CreateLoaded(clsid, win32::AnsiToWide(path), out, iid);
}

struct Extraction {
    HRESULT created = E_FAIL;    // making the extractor and loading the file
    HRESULT location = E_FAIL;   // GetLocation
    DWORD flags = 0;             // the flags as GetLocation left them
    HRESULT extracted = E_FAIL;  // Extract
    win32::Bitmap bitmap;        // what Extract handed over, if anything
};

// GetLocation with a box of width x height (offering background
// extraction), then Extract, as the shell does for a thumbnail view.
Extraction ExtractThumbnail(const std::wstring& path, int width, int height);
Extraction ExtractThumbnail(const std::string& path, int width, int height);

struct InfoTip {
    HRESULT result = E_FAIL;  // of making the object, or of GetInfoTip
    bool received = false;    // GetInfoTip handed over a text
    std::string text;         // converted back to 8-bit
};

// The info tip of a file; the shell's allocator frees what it got.
InfoTip QueryInfoTip(const std::wstring& path);
InfoTip QueryInfoTip(const std::string& path);

// A registered class through CoCreateInstance, initialised with stream
// (IInitializeWithStream); Initialize's HRESULT, or CoCreateInstance's when
// that failed.
HRESULT CreateOnStream(const CLSID& clsid, IStream* stream, ComPtr<IInitializeWithStream>& out);

// A read-only stream over a file, as the shell hands one to its handlers.
HRESULT OpenFileStream(const std::wstring& path, ComPtr<IStream>& out);
HRESULT OpenFileStream(const std::string& path, ComPtr<IStream>& out);

struct ProviderThumbnail {
    HRESULT result = E_FAIL;  // of making the provider, or of GetThumbnail
    WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
    win32::Bitmap bitmap;     // what GetThumbnail handed over, if anything
};

// The thumbnail provider's picture for cx, from a fresh provider on stream.
ProviderThumbnail ProvideThumbnail(IStream* stream, UINT cx);

}  // namespace shellclient
