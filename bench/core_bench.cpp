// Speed and peak memory of the work behind one thumbnail, tip or property
// store: loading the picture in either direction, reading the tip fields or
// the photo properties, the imaging decoder's reading and frame, a whole
// thumbnail, and scaling.
//
// The files come from the fixture writer; PIXMOOR_BENCH_NEF may name a real
// NEF to measure as well.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/fixtures.h"
#include "imaging/fit.h"
#include "imaging/resample.h"
#include "nef/preview.h"
#include "nef/thumbnail.h"
#include "shellext/nefframe.h"
#include "shellext/photoproperties.h"
#include "shellext/tipfields.h"

namespace {

struct Sample {
    std::string name;
    std::string path;
};

// High-water mark of the whole process so far, in MiB.
double PeakRssMiB() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void NotePeak(benchmark::State& state) { state.counters["peak_rss_MiB"] = PeakRssMiB(); }

// D70 layout: 160x120 thumbnail, full-size 3008x2000 preview, 12-bit raw.
fixtures::NefOptions D70Like() {
    fixtures::NefOptions o;
    o.previewWidth = 3008;
    o.previewHeight = 2000;
    return o;
}

// A 24-megapixel body: 6000x4000 preview and raw, 14 bits.
fixtures::NefOptions TwentyFourMp() {
    fixtures::NefOptions o;
    o.model = "NIKON D3200";
    o.previewWidth = 6000;
    o.previewHeight = 4000;
    o.rawWidth = 6000;
    o.rawHeight = 4000;
    o.rawBits = 14;
    return o;
}

void BM_LoadPreview(benchmark::State& state, const std::string& path, bool smallFirst) {
    int64_t pixels = 0;
    for (auto _ : state) {
        imaging::DecodedImage image;
        nef::CropRect crop;
        if (!nef::LoadPreview(path.c_str(), smallFirst, image, crop)) {
            state.SkipWithError("no picture");
            break;
        }
        pixels += int64_t(image.width) * image.height;
        benchmark::DoNotOptimize(image.pixels.get());
    }
    state.counters["pixels_per_s"] = benchmark::Counter(double(pixels), benchmark::Counter::kIsRate);
    NotePeak(state);
}

void BM_ExtractTipFields(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        shellext::TipFields fields;
        if (!shellext::ExtractTipFields(path.c_str(), fields)) {
            state.SkipWithError("not a TIFF");
            break;
        }
        benchmark::DoNotOptimize(fields.size.data());
    }
    NotePeak(state);
}

// What the property store does for one file: the raw values, then the
// typed properties.
void BM_PhotoProperties(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        pmstd::ifstream in(path.c_str());
        shellext::ExifValues values;
        if (!shellext::ReadExifValues(in, values)) {
            state.SkipWithError("not a TIFF");
            break;
        }
        std::vector<shellext::PhotoValue> properties = shellext::PhotoProperties(values, shellext::KeepWallClock);
        benchmark::DoNotOptimize(properties.data());
    }
    NotePeak(state);
}

// Scaling alone, from a decoded picture kept in memory to a box of
// state.range(0).
void BM_Resample(benchmark::State& state, const std::string& path) {
    const int32_t box = int32_t(state.range(0));
    pmstd::ifstream in(path.c_str());
    const nef::Picture fitted = nef::LoadPicture(in, {nef::Which::Largest, box, box});
    if (fitted.failure != nef::LoadFailure::None) {
        state.SkipWithError(nef::Describe(fitted.failure));
        return;
    }
    const imaging::BgrView view = fitted.image.View();
    const imaging::Rect& rect = fitted.source;
    const imaging::Rect& fit = fitted.fit;
    for (auto _ : state) {
        imaging::DecodedImage out = imaging::Resample(view, rect, fit.width, fit.height);
        benchmark::DoNotOptimize(out.pixels.get());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(rect.width) * rect.height);
    NotePeak(state);
}

// A thumbnail as the shell extension and the tool make it: the picture for
// a box of state.range(0), decoded at the scale the box allows, reduced.
void BM_Thumbnail(benchmark::State& state, const std::string& path) {
    const int32_t box = int32_t(state.range(0));
    for (auto _ : state) {
        pmstd::ifstream in(path.c_str());
        const nef::Picture thumbnail = nef::MakeThumbnail(in, box, box);
        if (thumbnail.failure != nef::LoadFailure::None) {
            state.SkipWithError(nef::Describe(thumbnail.failure));
            break;
        }
        benchmark::DoNotOptimize(thumbnail.image.pixels.get());
    }
    NotePeak(state);
}

// The imaging decoder: what Initialize reads (the values, the pages, the
// picture's size from its frame header and the metadata blocks), then the
// frame's pixels from the kept pages at full size (box 0) or at the native
// size a caller asking for a box of state.range(0) gets through the source
// transform.
void BM_DecoderInitialize(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        std::unique_ptr<pmstd::source> bytes = pmstd::OpenFileSource(path.c_str());
        const shellext::FrameInfo info = shellext::ReadFrameInfo(*bytes);
        if (!info.Ours()) {
            state.SkipWithError("not ours");
            break;
        }
        benchmark::DoNotOptimize(info.width);
    }
    NotePeak(state);
}

void BM_DecoderFrame(benchmark::State& state, const std::string& path) {
    const uint32_t box = uint32_t(state.range(0));
    std::unique_ptr<pmstd::source> bytes = pmstd::OpenFileSource(path.c_str());
    shellext::FrameInfo info = shellext::ReadFrameInfo(*bytes);
    const shellext::NativeSize size =
        box == 0 ? shellext::NativeSize{info.width, info.height, {}} : shellext::ClosestSize(info, box, box);
    for (auto _ : state) {
        pmstd::ifstream in(*bytes);
        imaging::DecodedImage picture;
        if (shellext::LoadFramePicture(in, size, picture, &info.pages) != nef::LoadFailure::None) {
            state.SkipWithError("no picture");
            break;
        }
        benchmark::DoNotOptimize(picture.pixels.get());
    }
    state.counters["width"] = size.width;
    NotePeak(state);
}

void Register(const Sample& s) {
    benchmark::RegisterBenchmark(("DecoderInitialize/" + s.name).c_str(), BM_DecoderInitialize, s.path)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("DecoderFrame/" + s.name).c_str(), BM_DecoderFrame, s.path)
        ->Arg(0)
        ->Arg(256)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("LoadPreview/smallFirst/" + s.name).c_str(), BM_LoadPreview, s.path, true)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("LoadPreview/largestFirst/" + s.name).c_str(), BM_LoadPreview, s.path, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("ExtractTipFields/" + s.name).c_str(), BM_ExtractTipFields, s.path)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("PhotoProperties/" + s.name).c_str(), BM_PhotoProperties, s.path)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Thumbnail/" + s.name).c_str(), BM_Thumbnail, s.path)
        ->Arg(256)
        ->Arg(1024)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Resample/largest/" + s.name).c_str(), BM_Resample, s.path)
        ->Arg(96)
        ->Arg(256)
        ->Arg(1024)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    // Written once, removed at exit.
    std::vector<std::unique_ptr<fixtures::TempFile>> files;
    std::vector<Sample> samples;
    auto add = [&](const char* name, const fixtures::NefOptions& options) {
        files.push_back(std::make_unique<fixtures::TempFile>(fixtures::MakeNef(options)));
        samples.push_back({name, files.back()->path()});
    };
    add("d70_3008x2000", D70Like());
    add("24mp_6000x4000", TwentyFourMp());
    if (const char* real = std::getenv("PIXMOOR_BENCH_NEF")) samples.push_back({"real", real});

    for (const Sample& s : samples) Register(s);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
