// What the tests of Pixmoor.dll share: the registered classes driven the
// way the shell drives them (shellclient, which the demo program uses too),
// bitmaps read back as pixels, and the server's exports.
#pragma once
#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/fixtures.h"
#include "pixmoor/identifiers.h"
#include "shellext/win32/client/shellclient.h"
#include "win32/handles.h"

namespace comtest {

using shellclient::Apartment;
using shellclient::CreateLoaded;
using win32::AnsiToWide;
using win32::WideToAnsi;
using Microsoft::WRL::ComPtr;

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
