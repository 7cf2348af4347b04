// What Explorer's thumbnails and Glimpser's canvas cost under Wine, through
// the registered Pixmoor.dll, against libjpeg-turbo decoding the same JPEG
// from memory: (a) at full size, (b) at the DCT scale that just covers the
// box; and what a photo program pays to open a NEF through the imaging
// factory to its first frame's size, against the system's TIFF decoder
// opening the same file to its first frame's size. In one process, the cases alternate within each repetition, each
// timed in process CPU time over a batch; the table gives the median of the
// per-repetition ratios. Peak working-set growth is taken per call in a
// fresh process of this program, so that no earlier call's peak hides it.
//
//   pixmoor_wine_bench.exe CORPUS_FOLDER [REPETITIONS] [open|thumbnails]
//
// scripts/bench-wine.sh registers the DLL in a private prefix and runs it.
#include <windows.h>
#include <psapi.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/photo_nef.h"
#include "jpeg_reference.h"
#include "fixtures/temp_file.h"
#include "imaging/fit.h"
#include "pixmoor/identifiers.h"
#include "shellext/win32/client/shellclient.h"
#include "viewer/layout.h"
#include "viewer/win32/canvas.h"
#include "win32/widetext.h"

namespace {

double CpuSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    auto ticks = [](const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return double(ticks(kernel) + ticks(user)) * 1e-7;
}

// The DCT scale that just covers the box: the extension's own rule.
unsigned CoveringDenominator(uint32_t width, uint32_t height, int32_t box) {
    return unsigned(imaging::DctDenominatorFor(int32_t(width), int32_t(height), box, box));
}

// ---- the calls measured -----------------------------------------------------

bool Extract(const std::string& path, int32_t box) {
    shellclient::Extraction e = shellclient::ExtractThumbnail(path, box, box);
    return SUCCEEDED(e.extracted) && e.bitmap;
}

bool Provide(const std::string& path, int32_t box) {
    shellclient::ComPtr<IStream> stream;
    if (FAILED(shellclient::OpenFileStream(path, stream))) return false;
    shellclient::ProviderThumbnail t = shellclient::ProvideThumbnail(stream.Get(), UINT(box));
    return SUCCEEDED(t.result) && t.bitmap;
}

bool Canvas(const std::string& path) {
    HBRUSH brush = CreateSolidBrush(RGB(viewer::kBackground.r, viewer::kBackground.g, viewer::kBackground.b));
    HBITMAP canvas = viewer::buildPreviewCanvas(win32::AnsiToWide(path), viewer::Layout::canvasSize, viewer::Layout::canvasSize,
                                                brush);
    DeleteObject(brush);
    if (!canvas) return false;
    DeleteObject(canvas);
    return true;
}

// A stream over the file, made the same way for both decoders.
HRESULT FileStream(IWICImagingFactory* factory, const std::string& path, shellclient::ComPtr<IStream>& out) {
    shellclient::ComPtr<IWICStream> stream;
    HRESULT hr = factory->CreateStream(&stream);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = stream->InitializeFromFilename(win32::AnsiToWide(path).c_str(), GENERIC_READ))) return hr;
    return stream.As(&out);
}

bool FirstFrameSize(IWICBitmapDecoder* decoder) {
    shellclient::ComPtr<IWICBitmapFrameDecode> frame;
    UINT width = 0, height = 0;
    return SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(&width, &height)) && width && height;
}

// The factory's choice of decoder for the file (ours, for a NEF).
bool OpenThroughFactory(IWICImagingFactory* factory, const std::string& path) {
    shellclient::ComPtr<IStream> stream;
    shellclient::ComPtr<IWICBitmapDecoder> decoder;
    return SUCCEEDED(FileStream(factory, path, stream)) &&
           SUCCEEDED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                                      &decoder)) &&
           FirstFrameSize(decoder.Get());
}

// A decoder made by its class, then given the stream.
bool OpenByClass(IWICImagingFactory* factory, const CLSID& clsid, const std::string& path) {
    shellclient::ComPtr<IStream> stream;
    shellclient::ComPtr<IWICBitmapDecoder> decoder;
    return SUCCEEDED(FileStream(factory, path, stream)) &&
           SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IWICBitmapDecoder, &decoder)) &&
           SUCCEEDED(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand)) &&
           FirstFrameSize(decoder.Get());
}

// The system's TIFF decoder as the factory finds it for its container
// format (the factory would give a NEF's stream to us).
bool OpenTiffThroughFactory(IWICImagingFactory* factory, const std::string& path) {
    shellclient::ComPtr<IStream> stream;
    shellclient::ComPtr<IWICBitmapDecoder> decoder;
    return SUCCEEDED(FileStream(factory, path, stream)) &&
           SUCCEEDED(factory->CreateDecoder(GUID_ContainerFormatTiff, nullptr, &decoder)) &&
           SUCCEEDED(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand)) &&
           FirstFrameSize(decoder.Get());
}

// ---- peak working set, one call in a fresh process ------------------------

// Child: `--peak extract|provide|canvas BOX FILE`. Everything but the call
// is made first; the exit code is the growth of the peak working set over
// the working set before the call, in KiB (0xFFFFFFFF: the call failed).
int PeakChild(const std::string& what, int32_t box, const std::string& path) {
    shellclient::Apartment apartment;
    PROCESS_MEMORY_COUNTERS before{}, after{};
    bool ok = false;
    if (what == "extract") {
        // The object exists and has its file before the call.
        shellclient::ComPtr<IExtractImage> extractor;
        if (FAILED(shellclient::CreateLoaded(pixmoor::CLSID_NefExtractor, path, extractor))) return -1;
        wchar_t location[MAX_PATH];
        DWORD priority = 0, flags = 0;
        SIZE size = {box, box};
        extractor->GetLocation(location, MAX_PATH, &priority, &size, 24, &flags);
        GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
        HBITMAP bitmap = nullptr;
        ok = SUCCEEDED(extractor->Extract(&bitmap)) && bitmap;
        GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
        if (bitmap) DeleteObject(bitmap);
    } else if (what == "provide") {
        shellclient::ComPtr<IStream> stream;
        if (FAILED(shellclient::OpenFileStream(path, stream))) return -1;
        shellclient::ComPtr<IInitializeWithStream> init;
        if (FAILED(shellclient::CreateOnStream(pixmoor::CLSID_NefThumbnailProvider, stream.Get(), init))) return -1;
        shellclient::ComPtr<IThumbnailProvider> provider;
        if (FAILED(init.As(&provider))) return -1;
        GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
        HBITMAP bitmap = nullptr;
        WTS_ALPHATYPE alpha;
        ok = SUCCEEDED(provider->GetThumbnail(UINT(box), &bitmap, &alpha)) && bitmap;
        GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
        if (bitmap) DeleteObject(bitmap);
    } else if (what == "canvas") {
        HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
        GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
        HBITMAP canvas = viewer::buildPreviewCanvas(win32::AnsiToWide(path), viewer::Layout::canvasSize,
                                                    viewer::Layout::canvasSize, brush);
        ok = canvas != nullptr;
        GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
        if (canvas) DeleteObject(canvas);
        DeleteObject(brush);
    }
    if (!ok) return -1;
    // The peak before the call is at least the working set then; growth is
    // what the call added on top of where it started.
    const SIZE_T peak = std::max(after.PeakWorkingSetSize, before.WorkingSetSize);
    return int((peak - before.WorkingSetSize) / 1024);
}

// Runs this program as a child for one call; the growth in MiB, or -1.
double PeakMiB(const std::string& what, int32_t box, const std::string& path) {
    char self[MAX_PATH];
    if (!GetModuleFileNameA(nullptr, self, MAX_PATH)) return -1;
    std::string command = "\"" + std::string(self) + "\" --peak " + what + " " + std::to_string(box) + " \"" + path + "\"";
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0xFFFFFFFFu;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code == 0xFFFFFFFFu ? -1 : double(code) / 1024.0;
}

// ---- timing -----------------------------------------------------------------

struct Case {
    std::string name;
    std::function<bool()> run;
    int batch = 1;                 // calls per timed batch
    std::vector<double> perCall;   // seconds, one per repetition
    // Timed in half batches just before and just after each batch of a case
    // it is the reference of, and not on its own.
    bool pairedOnly = false;
    Case* reference = nullptr;        // timed on both sides of each batch
    std::vector<double> toReference;  // this batch / its reference's, per repetition
};

// CPU time one batch of a case takes. Wine's process clock moves in 10 ms
// steps, so a batch this long reads within 1%, where 0.4 s swung a ratio of
// two batches by up to 5%.
constexpr double kBatchSeconds = 1.2;

// Calls per batch so that a batch takes about `seconds` of CPU time.
int Calibrate(Case& c, double seconds) {
    int n = 1;
    for (;;) {
        const double t0 = CpuSeconds();
        for (int i = 0; i < n; ++i)
            if (!c.run()) return 0;
        const double spent = CpuSeconds() - t0;
        if (spent >= seconds / 4 || n >= (1 << 16)) return std::max(1, int(double(n) * seconds / std::max(spent, 1e-6)));
        n *= 4;
    }
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Median over repetitions of case / reference.
double MedianRatio(const Case& c, const Case& reference) {
    std::vector<double> ratios;
    for (size_t i = 0; i < c.perCall.size() && i < reference.perCall.size(); ++i)
        if (reference.perCall[i] > 0) ratios.push_back(c.perCall[i] / reference.perCall[i]);
    return Median(ratios);
}

struct Row {
    std::string file, call;
    int32_t box;
    double ms, toFull, toScaled;
    unsigned denominator;
    double peakMiB, boundMiB;
};

// The bound of the peak: the reduced picture, the result and 4 MiB.
double BoundMiB(uint32_t width, uint32_t height, int32_t box, int resultBytesPerPixel) {
    const unsigned d = CoveringDenominator(width, height, box);
    const uint64_t rw = (width + d - 1) / d, rh = (height + d - 1) / d;
    const imaging::Rect fit = imaging::FitInBox(int32_t(width), int32_t(height), box, box);
    const uint64_t reduced = ((rw * 3 + 3) & ~uint64_t(3)) * rh;
    const uint64_t result = uint64_t(fit.width) * uint64_t(fit.height) * uint64_t(resultBytesPerPixel);
    return double(reduced + result) / (1024.0 * 1024.0) + 4.0;
}

// Seconds per call over a batch of calls.
double TimeBatch(Case& c, int calls) {
    const double t0 = CpuSeconds();
    for (int i = 0; i < calls; ++i) c.run();
    return (CpuSeconds() - t0) / calls;
}

// Calibrates every case, then runs them in alternating rounds; false when
// one fails. A case with a reference has it timed in half batches on both
// sides: the machine's load drifts over the minutes a round takes, and a
// reference timed next to its case shares the drift.
bool RunCases(const std::string& file, std::vector<std::unique_ptr<Case>>& cases, int repetitions) {
    for (auto& c : cases) {
        c->batch = Calibrate(*c, kBatchSeconds);
        if (c->batch == 0) {
            std::fprintf(stderr, "%s: %s fails\n", file.c_str(), c->name.c_str());
            return false;
        }
    }
    // Each repetition starts one case further on, so that no case always
    // runs after the same one.
    for (int r = 0; r < repetitions; ++r) {
        for (size_t k = 0; k < cases.size(); ++k) {
            Case& c = *cases[(k + size_t(r)) % cases.size()];
            if (c.pairedOnly) continue;
            if (!c.reference) {
                c.perCall.push_back(TimeBatch(c, c.batch));
                continue;
            }
            Case& reference = *c.reference;
            const int half = std::max(1, reference.batch / 2);
            const double before = TimeBatch(reference, half);
            const double call = TimeBatch(c, c.batch);
            const double around = (before + TimeBatch(reference, half)) / 2;
            reference.perCall.push_back(around);
            c.perCall.push_back(call);
            c.toReference.push_back(around > 0 ? call / around : 0);
        }
    }
    return true;
}

struct OpenRow {
    std::string file;
    double ours, tiff, ratio;               // through the factory: ms, ms, median ratio
    double oursByClass, tiffByClass, ratioByClass;  // each decoder made by its class
};

void MeasureOpen(const fixtures::PhotoNef& nef, const std::string& path, int repetitions, std::vector<OpenRow>& rows) {
    shellclient::ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                &factory))) {
        std::fprintf(stderr, "no imaging factory\n");
        return;
    }
    IWICImagingFactory* f = factory.Get();
    std::vector<std::unique_ptr<Case>> cases;
    auto add = [&](const char* name, std::function<bool()> run) -> Case* {
        cases.push_back(std::make_unique<Case>());
        cases.back()->name = name;
        cases.back()->run = std::move(run);
        return cases.back().get();
    };
    // Each NEF case is timed between halves of the TIFF decoder's.
    Case* nefFactory = add("NEF through the factory", [f, path] { return OpenThroughFactory(f, path); });
    Case* tiffFactory = add("TIFF decoder through the factory", [f, path] { return OpenTiffThroughFactory(f, path); });
    Case* nefClass = add("NEF decoder by its class", [f, path] { return OpenByClass(f, pixmoor::CLSID_NefBitmapDecoder, path); });
    Case* tiffClass = add("TIFF decoder by its class", [f, path] { return OpenByClass(f, CLSID_WICTiffDecoder, path); });
    for (Case* tiff : {tiffFactory, tiffClass}) tiff->pairedOnly = true;
    nefFactory->reference = tiffFactory;
    nefClass->reference = tiffClass;
    if (!RunCases(nef.name, cases, repetitions)) return;
    auto ms = [](const Case* c) { return 1e3 * Median(c->perCall); };
    OpenRow row{nef.name, ms(nefFactory), ms(tiffFactory), Median(nefFactory->toReference),
                ms(nefClass), ms(tiffClass), Median(nefClass->toReference)};
    std::fprintf(stderr, "%s open: %.3f ms, TIFF %.3f ms\n", row.file.c_str(), row.ours, row.tiff);
    rows.push_back(row);
}

void PrintOpenTable(const std::vector<OpenRow>& rows, int repetitions) {
    std::printf("\nopen to the first frame's size, under Wine, process CPU time; medians of %d repetitions\n",
                repetitions);
    std::printf("through the factory: CreateDecoderFromStream for the NEF, CreateDecoder(TIFF) for the TIFF decoder\n");
    std::printf("the TIFF decoder timed in half batches just before and just after each batch of the NEF's\n");
    std::printf("| file | NEF ms | TIFF ms | ratio | NEF by class ms | TIFF by class ms | ratio |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const OpenRow& r : rows)
        std::printf("| %s | %.3f | %.3f | %.2f | %.3f | %.3f | %.2f |\n", r.file.c_str(), r.ours, r.tiff, r.ratio,
                    r.oursByClass, r.tiffByClass, r.ratioByClass);
}

void MeasureFile(const fixtures::PhotoNef& nef, const std::string& path, int repetitions, std::vector<Row>& rows) {
    const fixtures::Bytes& jpeg = nef.previewJpeg;
    const int32_t boxes[] = {96, 256, 1024};
    const int32_t canvasBox = viewer::Layout::pictureBox;
    std::vector<std::unique_ptr<Case>> cases;
    auto add = [&](const std::string& name, std::function<bool()> run) -> Case* {
        cases.push_back(std::make_unique<Case>());
        cases.back()->name = name;
        cases.back()->run = std::move(run);
        return cases.back().get();
    };
    const Case* full = add("full decode", [&jpeg] { return bench::LibjpegDecode(jpeg.data(), jpeg.size(), 1); });
    auto scaled = [&](int32_t box) {
        const unsigned d = CoveringDenominator(nef.previewWidth, nef.previewHeight, box);
        Case* reference = add("decode 1/" + std::to_string(d) + " for " + std::to_string(box),
                              [&jpeg, d] { return bench::LibjpegDecode(jpeg.data(), jpeg.size(), d); });
        reference->pairedOnly = true;
        return reference;
    };
    struct Measured {
        const Case* call;
        std::string what;
        int32_t box;
    };
    std::vector<Measured> measured;
    auto measure = [&](const std::string& name, std::function<bool()> run, Case* reference, const std::string& what,
                       int32_t box) {
        Case* call = add(name, std::move(run));
        call->reference = reference;
        measured.push_back({call, what, box});
    };
    for (int32_t box : boxes) {
        Case* reference = scaled(box);
        measure("Extract", [path, box] { return Extract(path, box); }, reference, "extract", box);
        measure("GetThumbnail", [path, box] { return Provide(path, box); }, reference, "provide", box);
    }
    measure("canvas", [path] { return Canvas(path); }, scaled(canvasBox), "canvas", canvasBox);

    if (!RunCases(nef.name, cases, repetitions)) return;
    for (const Measured& m : measured) {
        Row row;
        row.file = nef.name;
        row.call = m.call->name;
        row.box = m.box;
        row.ms = 1e3 * Median(m.call->perCall);
        row.toFull = MedianRatio(*m.call, *full);
        row.toScaled = Median(m.call->toReference);
        row.denominator = CoveringDenominator(nef.previewWidth, nef.previewHeight, m.box);
        row.peakMiB = PeakMiB(m.what, m.box, path);
        row.boundMiB = BoundMiB(nef.previewWidth, nef.previewHeight, m.box, m.what == "provide" ? 4 : 3);
        rows.push_back(row);
        std::fprintf(stderr, "%s %s %d: %.2f ms\n", row.file.c_str(), row.call.c_str(), row.box, row.ms);
    }
}

void PrintTable(const std::vector<Row>& rows, int repetitions) {
    std::printf("\nunder Wine, process CPU time; medians of %d repetitions' ratios\n", repetitions);
    std::printf("(a): libjpeg-turbo full decode from memory; (b): its decode at the scale that just covers the box,\n");
    std::printf("timed in half batches just before and just after each batch of the call\n");
    std::printf("peak: working-set growth of one call in a fresh process / reduced picture + result + 4 MiB\n\n");
    std::printf("| file | call | box | ms | / (a) | / (b) | (b) scale | peak MiB | bound MiB |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    for (const Row& r : rows)
        std::printf("| %s | %s | %d | %.2f | %.2f | %.2f | 1/%u | %.1f | %.1f |\n", r.file.c_str(), r.call.c_str(),
                    r.box, r.ms, r.toFull, r.toScaled, r.denominator, r.peakMiB, r.boundMiB);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--peak") return PeakChild(argv[2], std::atoi(argv[3]), argv[4]);
    const std::string only = argc == 4 ? argv[3] : "";
    if (argc < 2 || argc > 4 || (!only.empty() && only != "open" && only != "thumbnails")) {
        std::fprintf(stderr, "usage: pixmoor_wine_bench CORPUS_FOLDER [REPETITIONS] [open|thumbnails]\n");
        return 2;
    }
    const int repetitions = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::vector<fixtures::PhotoNef> nefs = fixtures::CameraPhotoNefs(std::string(argv[1]) + "/camera-jpeg");
    if (nefs.empty()) {
        std::printf("pixmoor_wine_bench: no camera JPEGs under %s\\camera-jpeg: nothing to measure\n", argv[1]);
        return 1;
    }
    shellclient::Apartment apartment;
    std::vector<Row> rows;
    std::vector<OpenRow> opens;
    for (const fixtures::PhotoNef& nef : nefs) {
        fixtures::TempFile file(nef.file);
        if (only != "thumbnails") MeasureOpen(nef, file.path(), repetitions, opens);
        if (only != "open") MeasureFile(nef, file.path(), repetitions, rows);
    }
    if (only != "thumbnails") PrintOpenTable(opens, repetitions);
    if (only != "open") PrintTable(rows, repetitions);
    return 0;
}
