// What the tests of Pixmoor.dll share: COM set-up, the registered classes
// created the way the shell creates them, and bitmaps read back as pixels.
#pragma once
#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/fixtures.h"
#include "pixmoor/identifiers.h"
#include "win32/handles.h"

namespace comtest {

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

// A bitmap's pixels, top row first, three bytes per pixel (blue, green,
// red), no padding.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr;

    fixtures::Rgb At(int x, int y) const;
    // The pixel at the centre of a quadrant.
    fixtures::Rgb Centre(fixtures::Quadrant q) const;
    bool operator==(const Picture& other) const {
        return width == other.width && height == other.height && bgr == other.bgr;
    }
};

// Reads any bitmap as 24-bit top-down pixels; an empty picture for null.
Picture ReadBitmap(HBITMAP bitmap);

// Colours within tolerance per channel (JPEG and halftone averaging).
bool Near(fixtures::Rgb actual, fixtures::Rgb expected, int tolerance);
std::string Describe(fixtures::Rgb c);

std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

// A registered class through CoCreateInstance, with the file loaded
// through IPersistFile when path is given.
template <class I>
HRESULT CreateLoaded(const CLSID& clsid, const std::string& path, ComPtr<I>& out, REFIID iid = __uuidof(I)) {
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, &out);
    if (FAILED(hr) || path.empty()) return hr;
    ComPtr<IPersistFile> persist;
    hr = out->QueryInterface(IID_IPersistFile, &persist);
    if (FAILED(hr)) return hr;
    const std::wstring wide = Widen(path);
    return persist->Load(wide.c_str(), STGM_READ);
}

// GetLocation with a box of width x height, then Extract, as the shell
// does for a thumbnail view. extractResult receives Extract's HRESULT.
Picture Thumbnail(const std::string& path, int width, int height, HRESULT* extractResult = nullptr);

// The info tip text of a file, converted back to 8-bit.
std::string InfoTip(const std::string& path, HRESULT* result = nullptr);

// The four exports, taken from the copy of Pixmoor.dll that COM loaded.
struct Server {
    HMODULE module = nullptr;
    HRESULT(STDAPICALLTYPE* canUnloadNow)() = nullptr;
    HRESULT(STDAPICALLTYPE* getClassObject)(REFCLSID, REFIID, void**) = nullptr;
    HRESULT(STDAPICALLTYPE* registerServer)() = nullptr;
    HRESULT(STDAPICALLTYPE* unregisterServer)() = nullptr;
};
// Loads the DLL through COM first when it is not loaded yet.
Server LoadedServer();
bool ServerIsLoaded();

// The default test NEF: D70 facts, 160x120 thumbnail, 640x424 preview,
// 3008x2000 raw page.
fixtures::NefOptions SampleNef();

}  // namespace comtest
