// Pixmoor against the libraries people would use instead, on NEFs that
// embed real camera JPEGs as previews (D70, D90 and a 45-megapixel picture
// tiled from the D90's). Each case runs our side and the peer's back to
// back, alternating which goes first, and measures process CPU time; the
// closing table gives ours / theirs and the peak heap of each side.
//
//   build/native/bench/pixmoor_compare [--benchmark_filter=REGEX]
//
// PIXMOOR_CORPUS names the corpus folder (default: ../shared/corpus beside
// the project); without its camera JPEGs there is nothing to compare.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <exiv2/exiv2.hpp>
#include <vips/vips.h>

#include "fixtures/fixtures.h"
#include "imaging/fit.h"
#include "jpeg_reference.h"
#include "nef/preview.h"
#include "nef/thumbnail.h"
#include "shellext/tipfields.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
void Count(void* p, int sign);
}

// The process's allocation functions, counting what is in use.
extern "C" {
void* malloc(size_t n) {
    void* p = __libc_malloc(n);
    Count(p, 1);
    return p;
}
void* calloc(size_t n, size_t size) {
    void* p = __libc_calloc(n, size);
    Count(p, 1);
    return p;
}
void* realloc(void* old, size_t n) {
    Count(old, -1);
    void* p = __libc_realloc(old, n);
    Count(p ? p : (n ? old : nullptr), 1);
    return p;
}
void free(void* p) {
    Count(p, -1);
    __libc_free(p);
}
void* memalign(size_t alignment, size_t n) {
    void* p = __libc_memalign(alignment, n);
    Count(p, 1);
    return p;
}
void* aligned_alloc(size_t alignment, size_t n) { return memalign(alignment, n); }
int posix_memalign(void** out, size_t alignment, size_t n) {
    void* p = memalign(alignment, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}

namespace {

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Heap bytes in use, counted by the allocation functions below, which
// every library here (libjpeg, exiv2, libvips through GLib) calls.
std::atomic<int64_t> gHeapInUse{0};
std::atomic<int64_t> gHeapPeak{0};

// Counting costs both sides a little; it is on only while a peak is taken.
std::atomic<bool> gCounting{false};

void Count(void* p, int sign) {
    if (!p || !gCounting.load(std::memory_order_relaxed)) return;
    const int64_t now = gHeapInUse.fetch_add(sign * int64_t(malloc_usable_size(p))) + sign * int64_t(malloc_usable_size(p));
    int64_t peak = gHeapPeak.load();
    while (now > peak && !gHeapPeak.compare_exchange_weak(peak, now)) {
    }
}

// Peak heap one call adds, in MiB.
double PeakMiB(const std::function<void()>& run) {
    // Only what this call allocates and frees is counted: in use starts at 0.
    gHeapInUse.store(0);
    gHeapPeak.store(0);
    gCounting.store(true);
    run();
    gCounting.store(false);
    return double(gHeapPeak.load()) / (1024.0 * 1024.0);
}

// ---- our side ---------------------------------------------------------------

void OurLargest(const std::string& path) {
    imaging::DecodedImage image;
    nef::CropRect crop;
    if (!nef::LoadPreview(path.c_str(), false, image, crop)) throw std::runtime_error("no picture");
    benchmark::DoNotOptimize(image.pixels.get());
}

// The thumbnail Explorer gets in a box x box square.
void OurThumbnail(const std::string& path, int32_t box) {
    pmstd::ifstream in(path.c_str());
    nef::Picture t = nef::MakeThumbnail(in, box, box);
    if (t.failure != nef::LoadFailure::None) throw std::runtime_error(nef::Describe(t.failure));
    benchmark::DoNotOptimize(t.image.pixels.get());
}

void OurTip(const std::string& path) {
    shellext::TipFields fields;
    if (!shellext::ExtractTipFields(path.c_str(), fields)) throw std::runtime_error("no tip");
    benchmark::DoNotOptimize(fields.model.data());
}

// ---- peers ------------------------------------------------------------------

// Makes libvips compute the picture `made` describes (out of a loader's or
// an operation's return code), into memory, as a caller would get it.
void VipsInMemory(int made, VipsImage* out) {
    if (made != 0) throw std::runtime_error(vips_error_buffer());
    size_t bytes = 0;
    void* mem = vips_image_write_to_memory(out, &bytes);
    g_object_unref(out);
    if (!mem) throw std::runtime_error(vips_error_buffer());
    g_free(mem);
}

void VipsThumbnail(const fixtures::Bytes& jpeg, int32_t box) {
    VipsImage* out = nullptr;
    const int made = vips_thumbnail_buffer(const_cast<uint8_t*>(jpeg.data()), jpeg.size(), &out, box, nullptr);
    VipsInMemory(made, out);
}

void VipsJpegLoad(const fixtures::Bytes& jpeg) {
    VipsImage* out = nullptr;
    const int made = vips_jpegload_buffer(const_cast<uint8_t*>(jpeg.data()), jpeg.size(), &out, nullptr);
    VipsInMemory(made, out);
}

// The first page of the file: the 160x120 RGB picture in IFD0.
void VipsFirstPage(const std::string& path) {
    VipsImage* out = nullptr;
    const int made = vips_tiffload(path.c_str(), &out, "page", 0, nullptr);
    VipsInMemory(made, out);
}

// exiv2's preview list, smallest or largest entry, decoded with the same
// libjpeg when it is a JPEG.
void Exiv2Preview(const std::string& path, bool largest) {
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    Exiv2::PreviewManager previews(*image);
    Exiv2::PreviewPropertiesList list = previews.getPreviewProperties();
    if (list.empty()) throw std::runtime_error("exiv2 finds no preview");
    Exiv2::PreviewImage p = previews.getPreviewImage(largest ? list.back() : list.front());
    if (p.mimeType() == "image/jpeg" && !bench::LibjpegDecode(p.pData(), p.size(), 1))
        throw std::runtime_error("preview does not decode");
    benchmark::DoNotOptimize(p.pData());
}

// The facts of the info tip, each as text.
void Exiv2Tip(const std::string& path) {
    static const char* const kKeys[] = {
        "Exif.Image.Model",          "Exif.Photo.DateTimeOriginal", "Exif.Photo.ExposureTime",
        "Exif.Photo.FNumber",        "Exif.Photo.ISOSpeedRatings",  "Exif.Photo.Flash",
        "Exif.Photo.FocalLength",    "Exif.Image.Copyright",        "Exif.Photo.UserComment",
        "Exif.Image.DateTime",       "Exif.Image.ImageWidth",       "Exif.Image.ImageLength"};
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    const Exiv2::ExifData& exif = image->exifData();
    size_t total = 0;
    for (const char* key : kKeys) {
        auto it = exif.findKey(Exiv2::ExifKey(key));
        if (it != exif.end()) total += it->toString().size();
    }
    benchmark::DoNotOptimize(total);
}

// ---- pairs ------------------------------------------------------------------

struct Pair {
    std::string row;   // the comparison, as the table names it
    std::string file;  // fixture name
    std::function<void()> ours, theirs;
    double oursSeconds = 0, theirsSeconds = 0;
    int64_t runs = 0;
    double oursPeak = -1, theirsPeak = -1;
    std::string error;
};

std::vector<std::unique_ptr<Pair>>& Pairs() {
    static std::vector<std::unique_ptr<Pair>> pairs;
    return pairs;
}

void BM_Pair(benchmark::State& state, Pair* pair) {
    double ours = 0, theirs = 0;
    int64_t n = 0;
    try {
        // One round is ours, theirs, theirs, ours: each side goes first
        // as often as the other, whatever the number of rounds.
        for (auto _ : state) {
            for (int turn = 0; turn < 4; ++turn) {
                const bool isOurs = turn == 0 || turn == 3;
                const double t0 = CpuSeconds();
                (isOurs ? pair->ours : pair->theirs)();
                (isOurs ? ours : theirs) += CpuSeconds() - t0;
            }
            n += 2;
        }
    } catch (const std::exception& e) {
        pair->error = e.what();
        state.SkipWithError(e.what());
        return;
    }
    // The last run is the one the library reports; it has the most rounds.
    pair->oursSeconds = ours;
    pair->theirsSeconds = theirs;
    pair->runs = n;
    state.counters["ours_ms"] = n ? 1e3 * ours / double(n) : 0;
    state.counters["theirs_ms"] = n ? 1e3 * theirs / double(n) : 0;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}

void AddPair(const std::string& row, const fixtures::PhotoNef& nef, std::function<void()> ours,
             std::function<void()> theirs) {
    auto p = std::make_unique<Pair>();
    p->row = row;
    p->file = nef.name;
    p->ours = std::move(ours);
    p->theirs = std::move(theirs);
    benchmark::RegisterBenchmark((row + "/" + nef.name).c_str(), BM_Pair, p.get())
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
    Pairs().push_back(std::move(p));
}

void Register(const fixtures::PhotoNef& nef, const std::string& path) {
    const fixtures::Bytes* jpeg = &nef.previewJpeg;
    const unsigned scale = unsigned(imaging::DctDenominatorFor(int32_t(nef.previewWidth), int32_t(nef.previewHeight), 256, 256));
    AddPair("largest picture / libjpeg-turbo from memory", nef, [path] { OurLargest(path); },
            [jpeg] { bench::LibjpegDecode(jpeg->data(), jpeg->size(), 1); });
    AddPair("160x120 thumbnail / libvips reading the same page", nef, [path] { OurThumbnail(path, 160); },
            [path] { VipsFirstPage(path); });
    AddPair("256-px thumbnail / libvips thumbnail of the preview", nef, [path] { OurThumbnail(path, 256); },
            [jpeg] { VipsThumbnail(*jpeg, 256); });
    AddPair("tip fields / exiv2 reading the same facts", nef, [path] { OurTip(path); }, [path] { Exiv2Tip(path); });
    AddPair("256-px thumbnail / libjpeg-turbo scaled as our rule scales", nef,
            [path] { OurThumbnail(path, 256); }, [jpeg, scale] { bench::LibjpegDecode(jpeg->data(), jpeg->size(), scale); });
    AddPair("largest picture / libvips jpegload", nef, [path] { OurLargest(path); }, [jpeg] { VipsJpegLoad(*jpeg); });
    AddPair("largest picture / exiv2 largest preview", nef, [path] { OurLargest(path); },
            [path] { Exiv2Preview(path, true); });
    AddPair("160x120 thumbnail / exiv2 smallest preview", nef, [path] { OurThumbnail(path, 160); },
            [path] { Exiv2Preview(path, false); });
}

// ---- threads ----------------------------------------------------------------

// Thumbnails per second with n threads making them at once, each its own
// stream: nothing is shared between calls.
void BM_ThumbnailsPerSecond(benchmark::State& state, std::string path, int32_t box) {
    for (auto _ : state) OurThumbnail(path, box);
    state.SetItemsProcessed(state.iterations());
}

struct Rate {
    std::string name;
    int threads;
    double perSecond;
};

std::vector<Rate>& Rates() {
    static std::vector<Rate> rates;
    return rates;
}

// The console's report, keeping the thumbnail rates for the closing table.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const std::string name = r.benchmark_name();
            auto it = r.counters.find("items_per_second");
            if (name.rfind("thumbnails per second", 0) == 0 && it != r.counters.end())
                Rates().push_back({r.run_name.function_name, int(r.threads), double(it->second)});
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void RegisterThreads(const fixtures::PhotoNef& nef, const std::string& path, unsigned cores) {
    for (int32_t box : {96, 256}) {
        auto* b = benchmark::RegisterBenchmark(
            ("thumbnails per second/" + std::to_string(box) + "/" + nef.name).c_str(), BM_ThumbnailsPerSecond, path,
            box);
        b->UseRealTime()->MinTime(1.0)->Unit(benchmark::kMillisecond);
        for (unsigned n : {1u, 2u, 4u})
            if (n < cores) b->Threads(int(n));
        b->Threads(int(cores));
    }
}

void PrintScaling(unsigned cores) {
    if (Rates().empty()) return;
    std::printf("\nthumbnails per second by threads; growth / linear growth from 1 thread; %u cores\n\n", cores);
    std::printf("| case | threads | per second | of linear |\n|---|---|---|---|\n");
    std::map<std::string, double> single;
    for (const Rate& r : Rates())
        if (r.threads == 1) single[r.name] = r.perSecond;
    for (const Rate& r : Rates()) {
        const double one = single.count(r.name) ? single[r.name] : 0;
        std::printf("| %s | %d | %.0f | %.2f |\n", r.name.c_str(), r.threads, r.perSecond,
                    one > 0 ? r.perSecond / (one * r.threads) : 0.0);
    }
}

void PrintTable(unsigned cores) {
    std::vector<std::string> rows, files;
    std::map<std::pair<std::string, std::string>, const Pair*> cell;
    for (const auto& p : Pairs()) {
        if (p->runs == 0 && p->error.empty()) continue;  // filtered out
        if (std::find(rows.begin(), rows.end(), p->row) == rows.end()) rows.push_back(p->row);
        if (std::find(files.begin(), files.end(), p->file) == files.end()) files.push_back(p->file);
        cell[{p->row, p->file}] = p.get();
    }
    if (rows.empty()) return;
    std::printf("\nours / theirs, process CPU time, pairs alternating; %u cores\n", cores);
    std::printf("peak: heap one call adds at most, ours / theirs, MiB\n\n");
    std::printf("| case |");
    for (const auto& f : files) std::printf(" %s | peak |", f.c_str());
    std::printf("\n|---|");
    for (size_t i = 0; i < files.size(); ++i) std::printf("---|---|");
    std::printf("\n");
    for (const auto& r : rows) {
        std::printf("| %s |", r.c_str());
        for (const auto& f : files) {
            auto it = cell.find({r, f});
            if (it == cell.end()) {
                std::printf(" | |");
                continue;
            }
            const Pair* p = it->second;
            if (!p->error.empty() || p->theirsSeconds <= 0)
                std::printf(" (%s) | |", p->error.empty() ? "no time" : p->error.c_str());
            else
                std::printf(" %.2f | %.1f / %.1f |", p->oursSeconds / p->theirsSeconds, p->oursPeak, p->theirsPeak);
        }
        std::printf("\n");
    }
}

// The targets of the comparison: the 160x120 thumbnail at most 1/20 of the
// fastest peer's time (the pair whose peer took least per run), the tip at
// most 1/10 of exiv2's.
void PrintTargets() {
    struct Target {
        const char* name;
        std::vector<std::string> rows;
        double limit;
    };
    const Target targets[] = {
        {"160x120 thumbnail / fastest peer",
         {"160x120 thumbnail / libvips reading the same page", "160x120 thumbnail / exiv2 smallest preview"}, 0.05},
        {"tip fields / exiv2", {"tip fields / exiv2 reading the same facts"}, 0.10},
    };
    std::vector<std::string> files;
    for (const auto& p : Pairs())
        if (p->runs > 0 && std::find(files.begin(), files.end(), p->file) == files.end()) files.push_back(p->file);
    bool header = false;
    for (const Target& t : targets)
        for (const std::string& file : files) {
            const Pair* fastest = nullptr;
            for (const auto& p : Pairs()) {
                if (p->file != file || p->runs == 0 || p->theirsSeconds <= 0 ||
                    std::find(t.rows.begin(), t.rows.end(), p->row) == t.rows.end())
                    continue;
                if (!fastest || p->theirsSeconds / double(p->runs) < fastest->theirsSeconds / double(fastest->runs))
                    fastest = p.get();
            }
            if (!fastest) continue;
            if (!header) {
                std::printf("\ntargets: ours / theirs at most the limit\n\n| target | file | ours / theirs | limit | |\n"
                            "|---|---|---|---|---|\n");
                header = true;
            }
            const double ratio = fastest->oursSeconds / fastest->theirsSeconds;
            std::printf("| %s | %s | %.3f | %.2f | %s |\n", t.name, file.c_str(), ratio, t.limit,
                        ratio <= t.limit ? "met" : "missed");
        }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    const char* env = std::getenv("PIXMOOR_CORPUS");
    const std::string corpus = env ? env : PIXMOOR_CORPUS_DIR;
    std::vector<fixtures::PhotoNef> nefs = fixtures::CameraPhotoNefs(corpus + "/camera-jpeg");
    if (nefs.empty()) {
        std::printf("pixmoor_compare: no camera JPEGs under %s/camera-jpeg: nothing to compare\n", corpus.c_str());
        return 0;
    }

    if (VIPS_INIT(argv[0]) != 0) {
        std::fprintf(stderr, "pixmoor_compare: libvips does not start\n");
        return 1;
    }
    vips_concurrency_set(1);
    vips_cache_set_max(0);
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::unique_ptr<fixtures::TempFile>> files;
    for (const auto& nef : nefs) {
        files.push_back(std::make_unique<fixtures::TempFile>(nef.file));
        Register(nef, files.back()->path());
    }
    // Threads on the D90's NEF: a camera-sized preview.
    RegisterThreads(nefs[1], files[1]->path(), cores);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    for (auto& p : Pairs()) {
        if (p->runs == 0) continue;
        p->oursPeak = PeakMiB(p->ours);
        p->theirsPeak = PeakMiB(p->theirs);
    }
    PrintTable(cores);
    PrintTargets();
    PrintScaling(cores);
    benchmark::Shutdown();
    vips_shutdown();
    return 0;
}
