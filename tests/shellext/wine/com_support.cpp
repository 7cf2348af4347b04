/*
 * Runs the registered shell classes through shellclient and turns their answers into values a test
 * can compare. Thumbnail has a bitmap extracted and passes it to ReadBitmap, which copies the
 * pixels into a Picture without row padding; At and Centre then index that copy. LoadedServer
 * looks up the exports of the DLL in this process, creating an object first if COM has not loaded
 * it yet. COM must be initialised on the calling thread before any of the calls that create
 * objects.
 */
#include "com_support.h"

#include <algorithm>
#include <cstdio>

#include "win32/dib.h"
#include "win32/gdi_objects.h"

namespace comtest {

// x must be below width and y below height. In a picture 96 wide, pixel (2, 1) starts at byte (96
// + 2) * 3 = 294.
fixtures::Rgb Picture::At(int x, int y) const {
    const uint8_t* p = &bgr[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return fixtures::Rgb{p[2], p[1], p[0]};
}

// Takes the points at one and three quarters of each side: in a 96x61 picture the top left centre
// is (24, 15) and the bottom right one (72, 45). The picture must not be empty, so tests assert
// its size first.
fixtures::Rgb Picture::Centre(fixtures::Quadrant q) const {
    const bool right = q == fixtures::Quadrant::TopRight || q == fixtures::Quadrant::BottomRight;
    const bool bottom = q == fixtures::Quadrant::BottomLeft || q == fixtures::Quadrant::BottomRight;
    return At(right ? width * 3 / 4 : width / 4, bottom ? height * 3 / 4 : height / 4);
}

// The bitmap stays the caller's to delete. The size is set after the pixels have been read, so a
// failure on the way gives width 0, like a null bitmap.
Picture ReadBitmap(HBITMAP bitmap) {
    Picture picture;
    if (!bitmap) return picture;
    BITMAP info = {};
    if (!GetObject(bitmap, sizeof info, &info)) return picture;

    // Rows of a 24-bit DIB are padded to four bytes: 61 pixels take 184 bytes, not 183. The copy
    // below drops the padding.
    const size_t stride = size_t(imaging::RowStride(uint64_t(info.bmWidth), 3));
    std::vector<uint8_t> rows(stride * size_t(info.bmHeight));
    win32::WindowDc screen(nullptr);
    if (!win32::PixelsFromDib(screen.get(), bitmap, info.bmWidth, info.bmHeight, rows.data())) return picture;

    picture.width = info.bmWidth;
    picture.height = info.bmHeight;
    picture.bgr.resize(size_t(info.bmWidth) * size_t(info.bmHeight) * 3);
    for (int y = 0; y < info.bmHeight; ++y) {
        std::copy_n(&rows[size_t(y) * stride], size_t(info.bmWidth) * 3, &picture.bgr[size_t(y) * size_t(info.bmWidth) * 3]);
    }
    return picture;
}

bool Near(fixtures::Rgb a, fixtures::Rgb e, int tolerance) {
    return std::abs(a.r - e.r) <= tolerance && std::abs(a.g - e.g) <= tolerance && std::abs(a.b - e.b) <= tolerance;
}

std::string Describe(fixtures::Rgb c) {
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d, %d)", c.r, c.g, c.b);
    return text;
}

Picture Thumbnail(const std::string& path, int width, int height, HRESULT* extractResult) {
    const shellclient::Extraction extraction = shellclient::ExtractThumbnail(path, width, height);
    // When the object can't be created, extractResult keeps the caller's value; tests preset
    // E_FAIL to notice that.
    if (FAILED(extraction.created)) return Picture();
    if (extractResult) *extractResult = extraction.extracted;
    return ReadBitmap(extraction.bitmap.get());
}

std::string InfoTip(const std::string& path, HRESULT* result) {
    const shellclient::InfoTip tip = shellclient::QueryInfoTip(path);
    if (result) *result = tip.result;
    return tip.text;
}

bool ServerIsLoaded() { return GetModuleHandleA("Pixmoor.dll") != nullptr; }

Server LoadedServer() {
    if (!ServerIsLoaded()) {
        // The object is released at the end of this block, but COM keeps the DLL loaded, so the
        // module is still found below.
        ComPtr<IUnknown> any;
        CoCreateInstance(pixmoor::CLSID_NefTip, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &any);
    }
    Server server;
    server.module = GetModuleHandleA("Pixmoor.dll");
    if (!server.module) return server;
    auto get = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(server.module, name)); };
    server.canUnloadNow = reinterpret_cast<decltype(server.canUnloadNow)>(get("DllCanUnloadNow"));
    server.getClassObject = reinterpret_cast<decltype(server.getClassObject)>(get("DllGetClassObject"));
    server.registerServer = reinterpret_cast<decltype(server.registerServer)>(get("DllRegisterServer"));
    server.unregisterServer = reinterpret_cast<decltype(server.unregisterServer)>(get("DllUnregisterServer"));
    return server;
}

fixtures::NefOptions SampleNef() {
    fixtures::NefOptions options;
    return options;
}

}  // namespace comtest
