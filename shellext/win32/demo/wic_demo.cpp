// Opens NEF files as any program that reads pictures through the imaging
// component does, with nothing of Pixmoor's between: the factory picks the
// decoder, then for each file the container, the frame's size, a copy
// scaled to fit 256 pixels saved by the component's own PNG encoder, and two
// metadata values read through the factory's query reader on the frame's
// metadata blocks (scripts/demo-wine.sh).
//
//   wic_demo OUTPUT_FOLDER FILE.nef...
//
// Exit status: 0 when every file gave its PNG, 1 when some did not, 2 for a
// usage or set-up error.
#include <windows.h>
#include <propvarutil.h>
#include <wincodec.h>
#include <wincodecsdk.h>
#include <wrl/client.h>

#include <cstdio>
#include <string>

using Microsoft::WRL::ComPtr;

namespace {

// Converts from the ANSI code page in two calls: the first only measures, and the second fills the
// buffer. With -1 as the length the terminator is counted, so "a" measures 2 and the last resize
// brings it back to 1. A failed measurement gives an empty string.
std::wstring Widen(const char* text) {
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(n > 0 ? size_t(n) : 1, L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], n);
    wide.resize(wcslen(wide.c_str()));
    return wide;
}

// The same two calls in the other direction. A character the code page lacks comes out as a
// substitute and does not make the conversion fail.
std::string Narrow(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(n > 0 ? size_t(n) : 1, '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, text, -1, &narrow[0], n, nullptr, nullptr);
    narrow.resize(strlen(narrow.c_str()));
    return narrow;
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string Text(const GUID& guid) {
    // The braced form of a GUID takes 38 characters and a terminator, 39 in all, so it fits.
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return Narrow(text);
}

// A metadata value as text: strings as they are, numbers and rationals.
std::string Value(IWICMetadataQueryReader* reader, const wchar_t* path) {
    PROPVARIANT v;
    PropVariantInit(&v);
    if (FAILED(reader->GetMetadataByName(path, &v))) return "(none)";
    std::string text;
    char number[64];
    switch (v.vt) {
        case VT_LPSTR: text = v.pszVal; break;
        case VT_LPWSTR: text = Narrow(v.pwszVal); break;
        case VT_UI2: text = std::to_string(v.uiVal); break;
        // An unsigned rational arrives as one 64-bit value with the numerator in the low half and
        // the denominator in the high half. An exposure with low 1 and high 125 prints as 1/125.
        case VT_UI8:
            snprintf(number, sizeof number, "%lu/%lu", static_cast<unsigned long>(v.uhVal.LowPart),
                     static_cast<unsigned long>(v.uhVal.HighPart));
            text = number;
            break;
        default: text = "(type " + std::to_string(v.vt) + ")"; break;
    }
    PropVariantClear(&v);
    return text;
}

// Writes the source as a PNG of one frame; the first failing step skips the rest and its code is
// returned. The order matters: the encoder needs its stream before it can make a frame, and the
// frame must be initialised before it takes a size, a format and pixels.
HRESULT SavePng(IWICImagingFactory* factory, IWICBitmapSource* source, const std::wstring& path) {
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    HRESULT hr = factory->CreateStream(&stream);
    if (SUCCEEDED(hr)) hr = stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE);
    if (SUCCEEDED(hr)) hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(&frame, nullptr);
    if (SUCCEEDED(hr)) hr = frame->Initialize(nullptr);
    UINT w = 0, h = 0;
    if (SUCCEEDED(hr)) hr = source->GetSize(&w, &h);
    if (SUCCEEDED(hr)) hr = frame->SetSize(w, h);
    // A variable and not the constant itself, because SetPixelFormat may write back the nearest
    // format the encoder supports.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
    if (SUCCEEDED(hr)) hr = frame->WriteSource(source, nullptr);
    // The frame is committed before the encoder, whose own Commit then completes the file.
    if (SUCCEEDED(hr)) hr = frame->Commit();
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    return hr;
}

// One file; false when it gave no PNG.
bool Show(IWICImagingFactory* factory, const std::string& folder, const char* file) {
    std::printf("%s\n", file);
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapDecoderInfo> info;
    ComPtr<IWICBitmapFrameDecode> frame;
    HRESULT hr = factory->CreateDecoderFromFilename(Widen(file).c_str(), nullptr, GENERIC_READ,
                                                    WICDecodeMetadataCacheOnDemand, &decoder);
    if (FAILED(hr) || FAILED(hr = decoder->GetFrame(0, &frame))) {
        std::printf("   no decoder or frame (0x%08lx)\n", static_cast<unsigned long>(hr));
        return false;
    }
    GUID container{};
    decoder->GetContainerFormat(&container);
    wchar_t name[128] = L"?";
    UINT length = 0;
    if (SUCCEEDED(decoder->GetDecoderInfo(&info))) info->GetFriendlyName(128, name, &length);
    UINT w = 0, h = 0;
    frame->GetSize(&w, &h);
    std::printf("   decoder %s, container %s, frame %ux%u\n", Narrow(name).c_str(), Text(container).c_str(), w, h);

    // The metadata as photo programs read it: the factory's query reader
    // built on the frame's metadata blocks.
    ComPtr<IWICMetadataBlockReader> blocks;
    ComPtr<IWICComponentFactory> components;
    ComPtr<IWICMetadataQueryReader> reader;
    UINT count = 0;
    hr = frame.As(&blocks);
    if (SUCCEEDED(hr)) hr = blocks->GetCount(&count);
    if (SUCCEEDED(hr)) hr = ComPtr<IWICImagingFactory>(factory).As(&components);
    if (SUCCEEDED(hr)) hr = components->CreateQueryReaderFromBlockReader(blocks.Get(), &reader);
    if (SUCCEEDED(hr)) {
        std::printf("   %u metadata blocks; through CreateQueryReaderFromBlockReader:\n", count);
        std::printf("   /ifd/{ushort=272} (model): %s\n", Value(reader.Get(), L"/ifd/{ushort=272}").c_str());
        std::printf("   /ifd/exif/{ushort=33434} (exposure): %s\n",
                    Value(reader.Get(), L"/ifd/exif/{ushort=33434}").c_str());
    } else {
        std::printf("   no metadata blocks (0x%08lx)\n", static_cast<unsigned long>(hr));
    }

    // Fitted into 256 x 256, the way a viewer asks for a thumbnail.
    const UINT fitW = w >= h ? 256 : UINT(uint64_t(w) * 256 / h);
    const UINT fitH = w >= h ? UINT(uint64_t(h) * 256 / w) : 256;
    ComPtr<IWICBitmapScaler> scaler;
    hr = factory->CreateBitmapScaler(&scaler);
    if (SUCCEEDED(hr)) hr = scaler->Initialize(frame.Get(), fitW ? fitW : 1, fitH ? fitH : 1, WICBitmapInterpolationModeFant);
    const std::string out = folder + "\\" + BaseName(file) + "-wic-256.png";
    if (SUCCEEDED(hr)) hr = SavePng(factory, scaler.Get(), Widen(out.c_str()));
    if (FAILED(hr)) {
        std::printf("   no PNG (0x%08lx)\n", static_cast<unsigned long>(hr));
        return false;
    }
    std::printf("   wrote %s (%ux%u)\n", out.c_str(), fitW, fitH);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: wic_demo OUTPUT_FOLDER FILE.nef...\n");
        return 2;
    }
    // Returns without CoUninitialize, which may only balance a successful start.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    int status = 0;
    {
        // The inner block releases the factory before CoUninitialize below; at function scope the
        // pointer would be released after COM had shut down.
        ComPtr<IWICImagingFactory> factory;
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                    &factory))) {
            std::fprintf(stderr, "wic_demo: no imaging factory\n");
            status = 2;
        } else {
            for (int i = 2; i < argc; ++i)
                if (!Show(factory.Get(), argv[1], argv[i])) status = 1;
        }
    }
    CoUninitialize();
    std::fflush(stdout);
    return status;
}
