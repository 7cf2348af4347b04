// Drives the registered Pixmoor classes like Explorer does: for each NEF
// file, the 96 and 256 pixel thumbnails saved as BMP files next to the
// given output folder, and the info tip printed; then, as Explorer's modern
// path asks through a stream, the thumbnail provider's sizes and the
// property store's values.
//
//   pixmoor_demo OUTPUT_FOLDER FILE.nef...
//   pixmoor_demo --non-latin OUTPUT_FOLDER SOURCE.nef   SOURCE copied to
//       OUTPUT_FOLDER\фото\写真.nef: its thumbnails, tip and DateTaken
//   pixmoor_demo --non-latin-date OUTPUT_FOLDER          its DateTaken again
//   pixmoor_demo --non-latin-preview OUTPUT_FOLDER       its "Preview" verb
//
// Exit status: 0 when every file gave both thumbnails and a tip, 1 when
// some did not, 2 for a usage or set-up error.
#include <windows.h>
#include <propsys.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pixmoor/identifiers.h"
#include "shellext/win32/client/shellclient.h"
#include "shellext/win32/propertykeys.h"
#include "win32/bitmapfile.h"
#include "win32/dib.h"
#include "win32/gdi_objects.h"
#include "win32/widetext.h"

namespace {

// The file name without folder and last extension: "D:\a.b\DSC_1.nef" gives "DSC_1". The folder
// goes first, so that a dot in a folder name cannot cut the path short.
std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Writes a bitmap as a 24-bit BMP file; false when it cannot.
bool SaveBmp(HBITMAP bitmap, const std::string& path, int& width, int& height) {
    BITMAP info = {};
    if (!GetObject(bitmap, sizeof info, &info)) return false;
    width = info.bmWidth;
    height = info.bmHeight;
    // Rejected before the casts below, where a negative size would turn into a huge unsigned one.
    if (width <= 0 || height <= 0) return false;
    // Top-down rows, as the file writer takes them.
    const uint64_t stride = win32::BitmapStride(uint64_t(width), 24);
    // Sized by the stride rather than by three bytes a pixel, so that any padding at the end of a
    // row has room too.
    std::vector<uint8_t> pixels(size_t(stride) * size_t(height));
    win32::WindowDc screen(nullptr);
    if (!win32::PixelsFromDib(screen.get(), bitmap, width, height, pixels.data())) return false;

    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool ok = win32::WriteBmp24(out, pixels.data(), width, height, stride);
    // fclose stands first so that the file is closed even after a failed write, and its own result
    // counts because buffered bytes may reach the disk only now.
    return std::fclose(out) == 0 && ok;
}

// Success here means a bitmap that was also written to disk. GetLocation's result and flags are
// printed for information and decide nothing.
bool MakeThumbnail(const std::string& nef, int box, const std::string& bmp) {
    const shellclient::Extraction extraction = shellclient::ExtractThumbnail(nef, box, box);
    if (FAILED(extraction.created)) {
        std::printf("   thumbnail %d: cannot create the extractor (0x%08lx)\n", box,
                    static_cast<unsigned long>(extraction.created));
        return false;
    }
    // The bitmap decides, not Extract's code; that code is printed to tell why there is none.
    if (!extraction.bitmap) {
        std::printf("   thumbnail %d: none (Extract 0x%08lx)\n", box, static_cast<unsigned long>(extraction.extracted));
        return false;
    }
    int width = 0, height = 0;
    if (!SaveBmp(extraction.bitmap.get(), bmp, width, height)) {
        std::printf("   thumbnail %d: cannot write %s\n", box, bmp.c_str());
        return false;
    }
    std::printf("   thumbnail %d: %s (%dx%d; GetLocation 0x%08lx, flags 0x%04lx)\n", box, bmp.c_str(), width, height,
                static_cast<unsigned long>(extraction.location), static_cast<unsigned long>(extraction.flags));
    return true;
}

bool PrintTip(const std::string& nef) {
    const shellclient::InfoTip tip = shellclient::QueryInfoTip(nef);
    // Only S_OK passes, so a success code such as S_FALSE counts as no tip. An empty text that was
    // handed over still counts as one.
    if (tip.result != S_OK || !tip.received) {
        std::printf("   tip: none (0x%08lx)\n", static_cast<unsigned long>(tip.result));
        return false;
    }
    std::printf("   tip:\n      ");
    // Indents the tip's further lines like its first: "A\nB" prints as two lines, each six spaces
    // in.
    for (char c : tip.text) {
        if (c == '\n')
            std::printf("\n      ");
        else
            std::putchar(c);
    }
    std::printf("\n");
    return true;
}

// Asks for both sizes even when the first fails, and returns true only when each gave a bitmap
// that GetObject can describe.
bool PrintProviderSizes(const std::string& nef) {
    bool all = true;
    for (UINT box : {96u, 256u}) {
        // A new stream for each size, so that the second provider does not start from wherever the
        // first left the read position.
        shellclient::ComPtr<IStream> stream;
        HRESULT hr = shellclient::OpenFileStream(nef, stream);
        shellclient::ProviderThumbnail thumbnail;
        if (SUCCEEDED(hr)) thumbnail = shellclient::ProvideThumbnail(stream.Get(), box);
        BITMAP info = {};
        if (FAILED(hr) || thumbnail.result != S_OK || !thumbnail.bitmap ||
            !GetObject(thumbnail.bitmap.get(), sizeof info, &info)) {
            // When the stream did not open, ProvideThumbnail never ran and thumbnail.result is
            // still its initial E_FAIL, so the opening error is printed instead.
            std::printf("   provider %u: none (0x%08lx)\n", box,
                        static_cast<unsigned long>(FAILED(hr) ? hr : thumbnail.result));
            all = false;
            continue;
        }
        std::printf("   provider %u: %ldx%ld, %u bits%s\n", box, static_cast<long>(info.bmWidth),
                    static_cast<long>(info.bmHeight), unsigned(info.bmBitsPixel),
                    thumbnail.alpha == WTSAT_RGB ? ", RGB" : "");
    }
    return all;
}

// The vt tag says which member of the union holds the value, so each case reads only its own.
// Returning text builds a std::string from it, which is why a local buffer is enough.
std::string ValueText(const PROPVARIANT& v) {
    char text[64];
    switch (v.vt) {
        case VT_LPWSTR: return win32::WideToAnsi(v.pwszVal);
        case VT_UI1: std::snprintf(text, sizeof text, "%u", unsigned(v.bVal)); return text;
        case VT_UI2: std::snprintf(text, sizeof text, "%u", unsigned(v.uiVal)); return text;
        case VT_UI4: std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(v.ulVal)); return text;
        // %g keeps six significant digits and drops trailing zeros: 2.8 prints as "2.8", a third
        // as "0.333333".
        case VT_R8: std::snprintf(text, sizeof text, "%g", v.dblVal); return text;
        case VT_FILETIME: {
            SYSTEMTIME t = {};
            FileTimeToSystemTime(&v.filetime, &t);
            std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u UTC", t.wYear, t.wMonth, t.wDay, t.wHour,
                          t.wMinute, t.wSecond);
            return text;
        }
        // Any other type prints as its number; a property without a value, VT_EMPTY, comes out as
        // "(type 0)".
        default: std::snprintf(text, sizeof text, "(type %u)", unsigned(v.vt)); return text;
    }
}

// A property key is a format id and a pid together. Different format ids may use the same pid, so
// both must match before the table's name is taken.
std::string KeyName(const PROPERTYKEY& key) {
    for (const pixmoor::PhotoPropertyKey& known : pixmoor::kPhotoPropertyKeys) {
        if (known.key.pid == key.pid && IsEqualGUID(known.key.fmtid, key.fmtid)) return win32::WideToAnsi(known.name);
    }
    return "(unknown key)";
}

bool PrintProperties(const std::string& nef) {
    shellclient::ComPtr<IStream> stream;
    shellclient::ComPtr<IInitializeWithStream> init;
    shellclient::ComPtr<IPropertyStore> store;
    // Each step runs only if the one before it succeeded, so hr ends up as the first failure and
    // that is the code printed. The store is the initialised object itself, asked for another
    // interface.
    HRESULT hr = shellclient::OpenFileStream(nef, stream);
    if (SUCCEEDED(hr)) hr = shellclient::CreateOnStream(pixmoor::CLSID_NefPropertyStore, stream.Get(), init);
    if (SUCCEEDED(hr)) hr = init.As(&store);
    DWORD count = 0;
    if (SUCCEEDED(hr)) hr = store->GetCount(&count);
    if (FAILED(hr)) {
        std::printf("   properties: none (0x%08lx)\n", static_cast<unsigned long>(hr));
        return false;
    }
    std::printf("   properties (%lu):\n", static_cast<unsigned long>(count));
    for (DWORD i = 0; i < count; ++i) {
        PROPERTYKEY key = {};
        // A key that cannot be read is skipped without changing the result; the count printed
        // above still includes it.
        if (FAILED(store->GetAt(i, &key))) continue;
        PROPVARIANT value;
        // Starts as VT_EMPTY, so that the PropVariantClear below is valid even when GetValue fails
        // and leaves it alone. Clearing on every pass frees strings the store allocated.
        PropVariantInit(&value);
        if (SUCCEEDED(store->GetValue(key, &value)))
            std::printf("      %s = %s\n", KeyName(key).c_str(), ValueText(value).c_str());
        PropVariantClear(&value);
    }
    // An empty store counts as a failure, although every call succeeded.
    return count > 0;
}

// Opens the file as the shell's context menu does with a verb; 0 when the
// shell started the verb's program.
int OpenByVerb(const char* verb, const char* file) {
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    // Keeps the shell from showing its own error box; the failure is reported on stderr and
    // through the return value, which main uses as the exit status.
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = verb;
    info.lpFile = file;
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExA(&info)) return 0;
    std::fprintf(stderr, "pixmoor_demo: the shell could not open %s with \"%s\" (error %lu)\n", file, verb,
                 GetLastError());
    return 1;
}

// ---- a sample named outside any ANSI code page --------------------------------
// OUTPUT_FOLDER\фото\写真.nef, a copy of a sample, handed to the classes as
// the shell hands names over: in UTF-16.

const wchar_t kNonLatinFolder[] = L"\x0444\x043E\x0442\x043E";  // фото
// A \x escape takes in every hex digit that follows it. The dot ends the second one here; a name
// going on with a letter from a to f or a digit would need the literal split.
const wchar_t kNonLatinName[] = L"\x5199\x771F.nef";               // 写真.nef

// The one place that builds the sample's full path, so that the copy, the later date query and the
// verb all mean the same file. Only the output folder comes from the ANSI command line; the rest
// stays UTF-16 throughout.
std::wstring NonLatinSample(const std::string& out) {
    return win32::AnsiToWide(out) + L"\\" + kNonLatinFolder + L"\\" + kNonLatinName;
}

// The console takes UTF-8 bytes; the names print whole.
std::string Printable(const std::wstring& text) { return win32::WideToUtf8(text); }

// DateTaken as the store hands it out (UTC), and as Explorer shows it in the
// machine's zone.
bool PrintDateTaken(const std::wstring& nef) {
    shellclient::ComPtr<IStream> stream;
    shellclient::ComPtr<IInitializeWithStream> init;
    shellclient::ComPtr<IPropertyStore> store;
    HRESULT hr = shellclient::OpenFileStream(nef, stream);
    if (SUCCEEDED(hr)) hr = shellclient::CreateOnStream(pixmoor::CLSID_NefPropertyStore, stream.Get(), init);
    if (SUCCEEDED(hr)) hr = init.As(&store);
    PROPVARIANT value;
    // Set up before the chain goes on, because the failure branch clears it even when GetValue was
    // never reached.
    PropVariantInit(&value);
    if (SUCCEEDED(hr)) hr = store->GetValue(pixmoor::KeyOf(shellext::PhotoProperty::DateTaken), &value);
    // A successful GetValue may still bring another type or VT_EMPTY, and the filetime member is
    // meaningful only for VT_FILETIME.
    if (FAILED(hr) || value.vt != VT_FILETIME) {
        std::printf("   DateTaken: none (0x%08lx)\n", static_cast<unsigned long>(hr));
        PropVariantClear(&value);
        return false;
    }
    SYSTEMTIME utc = {}, local = {};
    FileTimeToSystemTime(&value.filetime, &utc);
    // The null argument selects the machine's active time zone.
    SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    TIME_ZONE_INFORMATION zone = {};
    const DWORD which = GetTimeZoneInformation(&zone);
    const std::wstring zoneName = which == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightName : zone.StandardName;
    std::printf("   DateTaken: %04u-%02u-%02u %02u:%02u:%02u UTC, shown as %04u-%02u-%02u %02u:%02u:%02u in %s "
                "(UTC%+ld min)\n",
                utc.wYear, utc.wMonth, utc.wDay, utc.wHour, utc.wMinute, utc.wSecond, local.wYear, local.wMonth,
                local.wDay, local.wHour, local.wMinute, local.wSecond, Printable(zoneName).c_str(),
                -static_cast<long>(zone.Bias));
    PropVariantClear(&value);
    return true;
}

// Copies SOURCE to the non-Latin name, then its thumbnails (as
// nonlatin-96.bmp and nonlatin-256.bmp), its tip and its DateTaken.
int NonLatin(const std::string& out, const std::string& source) {
    // Declared first and so destroyed last, after the COM objects and results made below have
    // gone.
    shellclient::Apartment apartment;
    const std::wstring folder = win32::AnsiToWide(out) + L"\\" + kNonLatinFolder;
    const std::wstring nef = NonLatinSample(out);
    // The result is ignored because the folder may be there from an earlier run; if it is missing
    // for another reason, the copy below fails and reports it.
    CreateDirectoryW(folder.c_str(), nullptr);
    // FALSE lets the copy replace one left by an earlier run.
    if (!CopyFileW(win32::AnsiToWide(source).c_str(), nef.c_str(), FALSE)) {
        std::fprintf(stderr, "pixmoor_demo: cannot write %s (error %lu)\n", Printable(nef).c_str(), GetLastError());
        return 2;
    }
    std::printf("-- %s (a copy of %s)\n", Printable(nef).c_str(), source.c_str());
    bool all = true;
    for (int box : {96, 256}) {
        const shellclient::Extraction e = shellclient::ExtractThumbnail(nef, box, box);
        // SaveBmp opens its file by an 8-bit name, so the pictures get a fixed plain name instead
        // of one taken from the sample.
        const std::string bmp = out + "\\nonlatin-" + std::to_string(box) + ".bmp";
        int width = 0, height = 0;
        // Stricter than MakeThumbnail, as Extract must also return S_OK. If the extractor could
        // not be made or loaded, the code printed is the initial E_FAIL.
        if (e.extracted != S_OK || !e.bitmap || !SaveBmp(e.bitmap.get(), bmp, width, height)) {
            std::printf("   thumbnail %d: none (Extract 0x%08lx)\n", box, static_cast<unsigned long>(e.extracted));
            all = false;
            continue;
        }
        std::printf("   thumbnail %d: %s (%dx%d)\n", box, bmp.c_str(), width, height);
    }
    const shellclient::InfoTip tip = shellclient::QueryInfoTip(nef);
    if (tip.result == S_OK && tip.received) {
        std::string text = tip.text;
        // Each line feed becomes a line feed and six spaces, seven characters, and the search goes
        // on behind them; otherwise it would find the same line feed for ever. In "a\nb" the match
        // is at 1 and the search resumes at 8, on the b.
        for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 7) text.replace(at, 1, "\n      ");
        std::printf("   tip:\n      %s\n", text.c_str());
    } else {
        std::printf("   tip: none (0x%08lx)\n", static_cast<unsigned long>(tip.result));
        all = false;
    }
    // The call stands on the left so that the date is printed even when an earlier step failed.
    all = PrintDateTaken(nef) && all;
    // A file that is not there, to show the codes a client gets for it; they leave the exit status
    // alone. If loading already fails, extracted is still E_FAIL while the tip's result is the
    // loading error.
    const std::wstring missing = folder + L"\\" + L"\x5199\x771F-missing.nef";
    std::printf("   a missing %s: Extract 0x%08lx, GetInfoTip 0x%08lx\n", Printable(missing).c_str(),
                static_cast<unsigned long>(shellclient::ExtractThumbnail(missing, 96, 96).extracted),
                static_cast<unsigned long>(shellclient::QueryInfoTip(missing).result));
    std::fflush(stdout);
    return all ? 0 : 1;
}

// Copies nothing itself: it reads the sample that an earlier NonLatin run left under the same
// output folder.
int NonLatinDateTaken(const std::string& out) {
    shellclient::Apartment apartment;
    std::printf("-- %s\n", Printable(NonLatinSample(out)).c_str());
    const bool ok = PrintDateTaken(NonLatinSample(out));
    std::fflush(stdout);
    return ok ? 0 : 1;
}

// The "Preview" verb on the non-Latin sample, by its UTF-16 name.
int OpenNonLatinByVerb(const std::string& out) {
    // Kept in a variable because lpFile only points into it, and it must live until
    // ShellExecuteExW returns.
    const std::wstring nef = NonLatinSample(out);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"Preview";
    info.lpFile = nef.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info)) return 0;
    std::fprintf(stderr, "pixmoor_demo: the shell could not open %s with \"Preview\" (error %lu)\n",
                 Printable(nef).c_str(), GetLastError());
    return 1;
}

}  // namespace

// The flag forms are tested first, since their argument counts would also pass for a folder and
// files. Each returns its own exit status and does not reach the apartment made further down.
int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--verb") return OpenByVerb(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--non-latin") return NonLatin(argv[2], argv[3]);
    if (argc == 3 && std::string(argv[1]) == "--non-latin-date") return NonLatinDateTaken(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--non-latin-preview") return OpenNonLatinByVerb(argv[2]);
    if (argc < 3) {
        std::fprintf(stderr, "usage: pixmoor_demo OUTPUT_FOLDER FILE.nef...\n"
                             "       pixmoor_demo --verb VERB FILE.nef\n"
                             "       pixmoor_demo --non-latin OUTPUT_FOLDER SOURCE.nef\n"
                             "       pixmoor_demo --non-latin-date OUTPUT_FOLDER\n"
                             "       pixmoor_demo --non-latin-preview OUTPUT_FOLDER\n");
        return 2;
    }
    shellclient::Apartment apartment;
    // Without COM every file would fail in the same way, so this ends at once with the set-up
    // status 2.
    if (FAILED(apartment.result())) {
        std::fprintf(stderr, "pixmoor_demo: COM did not start\n");
        return 2;
    }
    const std::string out = argv[1];
    bool allGood = true;
    for (int i = 2; i < argc; ++i) {
        const std::string nef = argv[i];
        std::printf("-- %s\n", nef.c_str());
        for (int box : {96, 256}) {
            // With the folder C:\out, D:\pics\DSC_1.nef gives C:\out\DSC_1-96.bmp and
            // C:\out\DSC_1-256.bmp. The source folder is not part of the name, so a later file of
            // the same name replaces these.
            const std::string bmp = out + "\\" + BaseName(nef) + "-" + std::to_string(box) + ".bmp";
            // The call comes before allGood in this and the next lines, because && would otherwise
            // skip the remaining work after the first failure.
            allGood = MakeThumbnail(nef, box, bmp) && allGood;
        }
        allGood = PrintTip(nef) && allGood;
        allGood = PrintProviderSizes(nef) && allGood;
        allGood = PrintProperties(nef) && allGood;
        // Hands over each file's lines as soon as it is done, even when the output is buffered
        // into a file or pipe.
        std::fflush(stdout);
    }
    // The provider sizes and the properties count as well: a file with both thumbnails and a tip
    // but an empty property store still gives 1.
    return allGood ? 0 : 1;
}
