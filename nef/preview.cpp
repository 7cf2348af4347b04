#include "nef/preview.h"

#include <algorithm>
#include <new>

#include "imaging/fit.h"
#include "imaging/jpeg.h"
#include "imaging/orientation.h"
#include "nef/jpegfile.h"
#include "nef/limits.h"
#include "nef/preview_internal.h"

namespace nef {

namespace {

// Only byte-aligned grey, RGB and RGBA samples in one plane decode to
// something meaningful.
bool StripLayoutSupported(const TiffPage& page) {
    // Only the first bits value is looked at, and a page without the tag counts as 8 bits. The
    // tests let 8, 16, 24 and 32 through.
    uint32_t bits = page.bitsPerSample ? page.bitsPerSample.u16(0) : 8;
    if (bits == 0 || bits % 8 != 0 || bits > 32) return false;
    uint16_t spp = page.samplesPerPixel;
    if (spp != 1 && spp != 3 && spp != 4) return false;
    // Planar configuration 2 stores each sample in a plane of its own; with a single sample there
    // is just one plane, so it reads the same either way.
    return page.planarConfig != 2 || spp == 1;
}

bool StripSizePastLimit(const TiffPage& page, const pmstd::istream& in, uint64_t pixelBudget) {
    const uint64_t pixels = uint64_t(page.width) * page.height;
    return pixels > std::min(ReaderLimits::maxPixels, pixelBudget) ||
           imaging::RowStride(page.width, 3) * page.height > in.size() + ReaderLimits::stripSlackBytes;
}

bool StripSizeAllowed(TiffPage& page, const pmstd::istream& in, LoadBudget& budget) {
    if (page.width == 0 || page.height == 0) return false;
    if (StripSizePastLimit(page, in, budget.Pixels())) {
        page.pastLimit = true;
        return false;
    }
    budget.SpendPixels(uint64_t(page.width) * page.height);
    return true;
}

// Where a page's picture lies: the one rule of decoding and of measuring.
enum class PictureKind { None, Jpeg, Strips };

struct PicturePlace {
    PictureKind kind = PictureKind::None;
    uint64_t jpegOffset = 0;  // where the JPEG stream starts, for Jpeg
};

PicturePlace PlaceOf(const TiffPage& page) {
    // JPEGInterchangeFormat goes before every other tag, compression too.
    if (const TiffTag* jpeg = page.directory.FindTag(kJpegInterchangeFormat))
        return {PictureKind::Jpeg, Load32(jpeg->Data())};
    if (page.compression == 6 && page.stripOffsets) return {PictureKind::Jpeg, page.stripOffsets.Offset(0)};
    // In a NEF, anything else is the raw sensor data: no picture.
    if ((page.compression == 0 || page.compression == 1) && page.photometric <= 2) return {PictureKind::Strips, 0};
    return {};
}

// The orientation the largest picture takes over from the main page, 1 for
// none: smallest first carries none.
int16_t CarriedOrientation(const PageList& pages, const TiffPage& chosen, bool smallFirst) {
    if (smallFirst || &chosen == pages.front().get()) return 1;
    return pages.front()->orientation;
}

bool DecodeJpegAt(TiffPage& page, const pmstd::istream& in, LoadBudget& budget, uint64_t offset, int32_t boxWidth,
                  int32_t boxHeight, bool eighths, const imaging::RowSink* sink) {
    if (!in.is_open() || offset >= in.size()) return false;
    if (budget.JpegReads() == 0) {
        page.pastLimit = true;
        return false;
    }
    imaging::JpegLimits limits = ReaderJpegLimits(in.size() - offset);
    limits.maxPixels = std::min(limits.maxPixels, budget.Pixels());
    limits.refuseCmyk = true;  // not a picture here; refused before decoding
    imaging::JpegOutput output;
    output.bgr = true;
    output.boxWidth = boxWidth;
    output.boxHeight = boxHeight;
    output.eighths = eighths;
    output.sink = sink;
    imaging::JpegResult jpeg = imaging::DecodeJpeg(*in.bytes(), offset, limits, output);
    budget.SpendPixels(jpeg.attemptedPixels);
    budget.SpendJpegReads(jpeg.bytesRead);
    page.pastLimit = jpeg.pastLimit;
    // Colour and grey come as blue-green-red; CMYK is not a picture here.
    if (!jpeg.ok || jpeg.components != 3) return false;
    page.bits.pixels = std::move(jpeg.pixels);
    page.bits.width = jpeg.width;
    page.bits.height = jpeg.height;
    page.width = uint32_t(jpeg.fullWidth);
    page.height = uint32_t(jpeg.fullHeight);
    return true;
}

}  // namespace

imaging::JpegLimits ReaderJpegLimits(uint64_t bytesAvailable) {
    imaging::JpegLimits limits;
    limits.bytesAvailable = bytesAvailable;
    limits.maxPixels = ReaderLimits::maxPixels;
    limits.pixelsPerByte = ReaderLimits::jpegPixelsPerByte;
    limits.maxMemory = ReaderLimits::jpegMaxMemory;
    return limits;
}

bool TiffPage::LoadImage(pmstd::istream& in, LoadBudget& budget, int32_t boxWidth, int32_t boxHeight, bool eighths,
                         const imaging::RowSink* sink) {
    pastLimit = false;
    bool produced = false;
    const PicturePlace place = PlaceOf(*this);
    switch (place.kind) {
        case PictureKind::Jpeg:
            produced = DecodeJpegAt(*this, in, budget, place.jpegOffset, boxWidth, boxHeight, eighths, sink);
            break;
        case PictureKind::Strips:
            produced = StripLayoutSupported(*this) && StripSizeAllowed(*this, in, budget) && ReadStrips(in);
            break;
        case PictureKind::None: break;
    }
    if (produced) ApplyOrientation();
    return produced;
}

bool ReadPageList(pmstd::istream& in, const pmstd::TiffHeader& header, PageList& pages) {
    LoadBudget budget(in.size());
    return ReadPageList(in, budget, header, pages);
}

// Follows nextOffset along the main chain, then takes the sub-images listed by the first page.
// Sub-images are read one by one; their own nextOffset and sub-image lists are not followed.
bool ReadPageList(pmstd::istream& in, LoadBudget& budget, const pmstd::TiffHeader& header, PageList& pages) {
    // At most maxPages offsets: one per page read.
    uint32_t visited[ReaderLimits::maxPages];
    size_t visitedCount = 0;
    bool cut = false;
    pages.reserve(pages.size() + 4);  // a NEF's usual pages without regrowing
    auto readAt = [&](uint32_t offset) -> TiffPage* {
        if (pages.size() >= ReaderLimits::maxPages) {
            cut = true;
            return nullptr;
        }
        // A repeated offset yields no page and leaves cut alone, so a loop is not reported as a
        // limit. The list holds at most maxPages entries, which keeps the linear search cheap.
        if (std::find(visited, visited + visitedCount, offset) != visited + visitedCount) return nullptr;
        // Cannot run past the array: each entry goes with one page added, and the page count was
        // tested against maxPages above.
        visited[visitedCount++] = offset;
        pages.push_back(std::make_unique<TiffPage>(header.bigEndian));
        pages.back()->ReadPage(in, budget, offset, 0);
        return pages.back().get();
    };

    for (uint32_t offset = header.firstOffset; offset != 0;) {
        TiffPage* page = readAt(offset);
        if (!page) break;  // a loop back to a directory already read, or too many
        offset = page->directory.nextOffset;
    }
    if (pages.empty()) return cut;
    // Pages live on the heap, so the first page's list stays put while
    // further pages are appended.
    const TagValue& subs = pages.front()->subIFDs;
    // A sub-image already read is passed over and the next one tried, while an offset of 0 ends
    // the list.
    for (uint32_t i = 0; i < subs.count && !cut; ++i) {
        uint32_t offset = subs.Offset(i);
        if (offset == 0) break;
        readAt(offset);
    }
    return cut;
}

void SortPagesBySize(PageList& pages) {
    // Pages of equal size keep their reading order. The small end therefore tries the earlier one
    // first, and the large end, which walks backwards, the later one.
    std::stable_sort(pages.begin(), pages.end(),
                     [](const std::unique_ptr<TiffPage>& a, const std::unique_ptr<TiffPage>& b) {
                         return a->imageBytes < b->imageBytes;
                     });
}

namespace {

// An unsigned 128-bit number: the crop's products of 32-bit sizes and
// resolutions need up to 103 bits, and 32-bit targets have no wider
// integer type.
struct Wide {
    uint64_t high = 0;
    uint64_t low = 0;
};

Wide Multiply(uint64_t a, uint64_t b) {
    const uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32, bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
    const uint64_t ll = aLow * bLow, lh = aLow * bHigh, hl = aHigh * bLow, hh = aHigh * bHigh;
    const uint64_t middle = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
    return {hh + (lh >> 32) + (hl >> 32) + (middle >> 32), (middle << 32) | (ll & 0xFFFFFFFFu)};
}

// a below 2^96, so that the product fits.
Wide Multiply(Wide a, uint32_t b) {
    const Wide low = Multiply(a.low, b);
    return {a.high * b + low.high, low.low};
}

bool Less(Wide a, Wide b) { return a.high != b.high ? a.high < b.high : a.low < b.low; }

bool IsZero(Wide a) { return a.high == 0 && a.low == 0; }

// n / d rounded down, for a quotient known to be at most limit: the largest
// q of 0..limit with q * d <= n.
uint32_t Quotient(Wide n, Wide d, uint32_t limit) {
    uint32_t low = 0, high = limit;
    while (low < high) {
        const uint32_t middle = low + (high - low + 1) / 2;
        if (Less(n, Multiply(d, middle))) high = middle - 1;
        else low = middle;
    }
    return low;
}

}  // namespace

CropRect CropToProportions(int32_t width, int32_t height, const TiffPage& L) {
    return CropToProportions(width, height, L, L.width, L.height);
}

CropRect CropToProportions(int32_t width, int32_t height, const TiffPage& L, uint32_t largestWidth,
                           uint32_t largestHeight) {
    CropRect crop{0, 0, width, height};
    // A decoded picture always has area; anything else has nothing to crop.
    if (width <= 0 || height <= 0) return crop;
    const uint64_t a = L.xResolution.numerator ? L.xResolution.numerator : 1;
    const uint64_t b = L.yResolution.numerator ? L.yResolution.numerator : 1;
    // Below 2^39 times a 32-bit denominator: below 2^71.
    Wide pw = Multiply(uint64_t(largestWidth) * 100 / a, L.xResolution.denominator);
    Wide ph = Multiply(uint64_t(largestHeight) * 100 / b, L.yResolution.denominator);
    if (Less(ph, pw) != (width > height)) std::swap(pw, ph);
    if (IsZero(pw) || IsZero(ph)) return crop;
    const uint32_t w = uint32_t(width), h = uint32_t(height);
    const Wide tall = Multiply(pw, h), wide = Multiply(ph, w);
    if (Less(wide, tall)) {
        // w * ph / pw < h, so the quotient is below h.
        const int64_t x = int64_t(h) - Quotient(wide, pw, h) + 3;
        crop.top += int32_t(x - x / 2);
        crop.bottom -= int32_t(x / 2);
    } else {
        // h * pw / ph <= w.
        const int64_t x = int64_t(w) - Quotient(tall, ph, w) + 3;
        crop.left += int32_t(x - x / 2);
        crop.right -= int32_t(x / 2);
    }
    return crop;
}

FilePages::FilePages() = default;
FilePages::~FilePages() = default;
FilePages::FilePages(FilePages&&) noexcept = default;
FilePages& FilePages::operator=(FilePages&&) noexcept = default;

FilePages ReadFilePages(pmstd::istream& in) {
    FilePages out;
    if (!in.is_open()) {
        out.failure = LoadFailure::NoPicture;
        return out;
    }
    try {
        LoadBudget budget(in.size());
        const pmstd::TiffHeader header = pmstd::ReadTiffHeader(in);
        if (header.valid) {
            out.cut = ReadPageList(in, budget, header, out.pages);
        } else if (!ReadJpegFilePage(in, out.pages)) {
            return out;  // NotTiff
        }
        SortPagesBySize(out.pages);
        out.failure = LoadFailure::None;
    } catch (const std::bad_alloc&) {
        out = FilePages();
        out.failure = LoadFailure::OutOfMemory;
    }
    return out;
}

namespace {

// Whether LoadImage would be given a picture of page, from its tags and its
// JPEG stream's frame header; pastLimit when a limit would refuse it.
bool LooksDecodable(const TiffPage& page, pmstd::istream& in, bool& pastLimit, bool& jpeg, uint32_t& width,
                    uint32_t& height) {
    const PicturePlace place = PlaceOf(page);
    if (place.kind == PictureKind::Strips) {
        if (!StripLayoutSupported(page) || page.width == 0 || page.height == 0) return false;
        if (StripSizePastLimit(page, in, ReaderLimits::maxPixelsPerFile)) {
            pastLimit = true;
            return false;
        }
        jpeg = false;
        width = page.width;
        height = page.height;
        return true;
    }
    if (place.kind != PictureKind::Jpeg || !in.is_open() || !in.bytes() || place.jpegOffset >= in.size())
        return false;
    const std::optional<JpegFrame> frame = FindJpegFrame(*in.bytes(), place.jpegOffset);
    if (!frame || !frame->Decodable()) return false;
    if (imaging::FramePastLimit(frame->width, frame->height, ReaderJpegLimits(in.size() - place.jpegOffset))) {
        pastLimit = true;
        return false;
    }
    jpeg = true;
    width = frame->width;
    height = frame->height;
    return true;
}

}  // namespace

PictureHeader MeasurePicture(pmstd::istream& in, const FilePages& file, bool smallFirst) {
    PictureHeader out;
    if (file.failure != LoadFailure::None) {
        out.failure = file.failure;
        return out;
    }
    const PageList& pages = file.pages;
    bool pastLimit = file.cut;
    const size_t count = pages.size();
    for (size_t i = 0; i < count; ++i) {
        const TiffPage& page = *pages[smallFirst ? i : count - 1 - i];
        bool jpeg = false;
        uint32_t width = 0, height = 0;
        if (!LooksDecodable(page, in, pastLimit, jpeg, width, height)) continue;
        const bool swap =
            imaging::SwapsSides(page.orientation) != imaging::SwapsSides(CarriedOrientation(pages, page, smallFirst));
        out.failure = LoadFailure::None;
        out.width = int32_t(swap ? height : width);
        out.height = int32_t(swap ? width : height);
        out.jpeg = jpeg;
        return out;
    }
    out.failure = pastLimit ? LoadFailure::PastLimit : LoadFailure::NoPicture;
    return out;
}

const char* Describe(LoadFailure failure) {
    switch (failure) {
        case LoadFailure::None: return "the file holds a picture";
        case LoadFailure::NotTiff: return "not a TIFF-structured file";
        case LoadFailure::NoPicture: return "no picture in the file can be decoded";
        case LoadFailure::PastLimit: return "the file's picture is past the reader's limits";
        case LoadFailure::OutOfMemory: return "out of memory";
        case LoadFailure::NoFit: return "the picture has no area in the box";
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // about an enumerator without a text.
    return "no picture in the file can be decoded";
}

imaging::Rect SourceArea(const CropRect& crop, int32_t width, int32_t height) {
    const int32_t right = crop.right == 0 ? width : crop.right;
    const int32_t bottom = crop.bottom == 0 ? height : crop.bottom;
    const int32_t left = std::max(crop.left, 0);
    const int32_t top = std::max(crop.top, 0);
    // Subtracted in 64 bits, since a far negative right less a large left does not fit in 32.
    const int64_t w = int64_t(std::min(right, width)) - left;
    const int64_t h = int64_t(std::min(bottom, height)) - top;
    if (w <= 0 || h <= 0) return {0, 0, width, height};
    return {left, top, int32_t(w), int32_t(h)};
}

namespace {

// The box a JPEG picture is decoded reduced for; none (0 x 0) for the full size.
struct ReduceBox {
    int32_t width = 0;
    int32_t height = 0;
    bool eighths = false;  // any of libjpeg's M/8 scales, not only powers of two
};

ReduceBox ReduceBoxFor(const PictureRequest& request) {
    switch (request.decode) {
        case Decode::FullSize: return {};
        case Decode::ReducedForBox: return {request.boxWidth, request.boxHeight};
        case Decode::EighthsForBox: return {request.boxWidth, request.boxHeight, true};
        case Decode::SmallestScale: return {1, 1};  // no picture covers less than 1 x 1
    }
    return {};
}

bool SmallFirst(const PictureRequest& request) {
    switch (request.which) {
        case Which::Largest: return false;
        case Which::Smallest: return true;
        case Which::ForBox: return request.boxWidth <= kSmallThumbnailWidth;
    }
    return false;
}

// One side is enough to count as a box, so that 100 x 0 is refused by BoxAllowed and not taken for
// no box.
bool HasBox(const PictureRequest& request) { return request.boxWidth != 0 || request.boxHeight != 0; }

bool BoxAllowed(const PictureRequest& request) {
    if (!HasBox(request)) return true;
    return request.boxWidth >= 1 && request.boxHeight >= 1 && request.boxWidth <= kMaxBox &&
           request.boxHeight <= kMaxBox;
}

// The crop of a fullWidth x fullHeight picture: the proportions of the
// file's largest page. A JPEG page takes its stream's size once it has
// decoded; while it decodes, `decoding` is that page, and counts at the
// picture's size already, so that what is offered is what it will be.
CropRect CropOf(const PageList& pages, int32_t fullWidth, int32_t fullHeight, const TiffPage* decoding = nullptr) {
    if (pages.size() < 2) return CropRect{0, 0, fullWidth, fullHeight};
    const TiffPage& largest = *pages.back();
    if (&largest == decoding)
        return CropToProportions(fullWidth, fullHeight, largest, uint32_t(fullWidth), uint32_t(fullHeight));
    return CropToProportions(fullWidth, fullHeight, largest);
}

// The source area of out's full size and crop, and its fit in the request's box.
void Place(const PictureRequest& request, Picture& out) {
    out.source = SourceArea(out.crop, out.fullWidth, out.fullHeight);
    if (!HasBox(request)) return;
    out.fit = imaging::FitInBox(out.source.width, out.source.height, request.boxWidth, request.boxHeight);
    if (out.fit.width <= 0 || out.fit.height <= 0) out.failure = LoadFailure::NoFit;
}

bool Turns(int16_t orientation) { return orientation != imaging::kUpright && imaging::IsOrientation(orientation); }

// A page's JPEG rows offered to the request's RowTaker, as the Picture they
// would make; what the last attempt came to.
struct Handing {
    const PageList* pages;
    const PictureRequest* request;
    const TiffPage* page = nullptr;  // the one decoding
    bool taken = false;
    int32_t width = 0;  // decoded
    int32_t height = 0;

    static bool Begin(void* context, int32_t width, int32_t height, int32_t fullWidth, int32_t fullHeight) {
        Handing& h = *static_cast<Handing*>(context);
        Picture planned;
        planned.failure = LoadFailure::None;
        planned.fullWidth = fullWidth;
        planned.fullHeight = fullHeight;
        planned.crop = CropOf(*h.pages, fullWidth, fullHeight, h.page);
        Place(*h.request, planned);
        // Without a fit the whole picture makes the failure, as it always has.
        if (planned.failure != LoadFailure::None) return false;
        h.taken = h.request->rows->Take(planned, width, height);
        h.width = width;
        h.height = height;
        return h.taken;
    }
    static void Rows(void* context, const uint8_t* first, uint64_t stride, int32_t y, int32_t count) {
        static_cast<Handing*>(context)->request->rows->Rows(first, stride, y, count);
    }
};

// The first page, smallest or largest first, whose picture decodes; pastLimit
// tells whether a limit refused any page tried before it. A JPEG page that
// needs no turning is offered to the request's RowTaker, and handing tells
// whether the chosen one was taken.
TiffPage* FirstDecodable(PageList& pages, pmstd::istream& in, LoadBudget& budget, bool smallFirst,
                         const PictureRequest& request, bool& pastLimit, Handing& handing) {
    const ReduceBox reduce = ReduceBoxFor(request);
    const imaging::RowSink sink{Handing::Begin, Handing::Rows, &handing};
    const size_t count = pages.size();
    for (size_t i = 0; i < count; ++i) {
        TiffPage& page = *pages[smallFirst ? i : count - 1 - i];
        handing.taken = false;
        handing.page = &page;
        const bool offer = request.rows && PlaceOf(page).kind == PictureKind::Jpeg && !Turns(page.orientation) &&
                           !Turns(CarriedOrientation(pages, page, smallFirst));
        if (page.LoadImage(in, budget, reduce.width, reduce.height, reduce.eighths, offer ? &sink : nullptr))
            return &page;
        pastLimit = pastLimit || page.pastLimit;
    }
    handing.taken = false;
    return nullptr;
}

// Puts back what trying pages changes in them (the orientation step resets
// a page's orientation and turns its size; a JPEG page takes its stream's
// size; a page that failed late may hold a picture), so that kept pages
// serve the next load as they served this one.
class PagesRestored {
public:
    explicit PagesRestored(PageList& pages) : pages_(pages) {
        kept_.reserve(pages.size());
        for (const auto& page : pages) kept_.push_back({page->orientation, page->width, page->height});
    }
    ~PagesRestored() {
        for (size_t i = 0; i < pages_.size(); ++i) {
            TiffPage& page = *pages_[i];
            page.orientation = kept_[i].orientation;
            page.width = kept_[i].width;
            page.height = kept_[i].height;
            page.bits = imaging::DecodedImage();
            page.pastLimit = false;
        }
    }
    PagesRestored(const PagesRestored&) = delete;
    PagesRestored& operator=(const PagesRestored&) = delete;

private:
    struct AsRead {
        int16_t orientation;
        uint32_t width;
        uint32_t height;
    };
    PageList& pages_;
    std::vector<AsRead> kept_;
};

// The chosen picture with its full size and crop; the fit is the caller's.
void ChoosePicture(pmstd::istream& in, const PictureRequest& request, FilePages& file, Picture& out) {
    PageList& pages = file.pages;
    if (!in.is_open()) return;
    if (pages.empty()) {
        out.failure = file.cut ? LoadFailure::PastLimit : LoadFailure::NoPicture;
        return;
    }
    PagesRestored restore(pages);
    // The pages' own reading had a budget of its own; the decoding here
    // spends a fresh one, whose pixels and reads the reading never touched.
    LoadBudget budget(in.size());
    // And a stream of its own: a directory read that ran into the end of a
    // damaged file must not blacken the strips of a picture that is there,
    // whether the pages were read just now or kept from an earlier reading.
    pmstd::ifstream decoding(*in.bytes());
    bool pastLimit = file.cut;
    const bool smallFirst = SmallFirst(request);
    const int16_t mainOrientation = pages.front()->orientation;
    Handing handing{&pages, &request};
    TiffPage* chosen = FirstDecodable(pages, decoding, budget, smallFirst, request, pastLimit, handing);
    if (!chosen) {
        out.failure = pastLimit ? LoadFailure::PastLimit : LoadFailure::NoPicture;
        return;
    }
    // The largest picture takes the main page's orientation, as the main
    // page stored it (trying the main page turns and resets it).
    pages.front()->orientation = mainOrientation;
    const int16_t carried = CarriedOrientation(pages, *chosen, smallFirst);
    if (carried != 1) {
        chosen->orientation = carried;
        chosen->ApplyOrientation();
    }

    out.handedOn = handing.taken;
    out.image.width = handing.taken ? handing.width : chosen->bits.width;
    out.image.height = handing.taken ? handing.height : chosen->bits.height;
    out.image.pixels = std::move(chosen->bits.pixels);
    // The crop comes from the picture's full size, also when it was decoded
    // reduced.
    out.fullWidth = int32_t(chosen->width);
    out.fullHeight = int32_t(chosen->height);
    out.crop = CropOf(pages, out.fullWidth, out.fullHeight);
    out.failure = LoadFailure::None;
}

void ReadPicture(pmstd::istream& in, const PictureRequest& request, Picture& out) {
    if (request.pages) {
        if (request.pages->failure != LoadFailure::None) {
            out.failure = request.pages->failure;
            return;
        }
        ChoosePicture(in, request, *request.pages, out);
        return;
    }
    FilePages read = ReadFilePages(in);
    if (read.failure != LoadFailure::None) {
        out.failure = read.failure;
        return;
    }
    ChoosePicture(in, request, read, out);
}

void PlaceInBox(const PictureRequest& request, Picture& out) {
    if (out.image.width <= 0 || out.image.height <= 0 || out.fullWidth <= 0 || out.fullHeight <= 0) {
        out = Picture();
        return;
    }
    Place(request, out);
}

}  // namespace

Picture LoadPicture(pmstd::istream& in, const PictureRequest& request) {
    Picture out;
    if (!BoxAllowed(request)) return out;
    try {
        ReadPicture(in, request, out);
    } catch (const std::bad_alloc&) {
        // Starts from an empty picture, as ReadPicture may have filled some fields before memory
        // ran out.
        out = Picture();
        out.failure = LoadFailure::OutOfMemory;
        return out;
    }
    if (out.failure == LoadFailure::None) PlaceInBox(request, out);
    return out;
}

Picture LoadPicture(const char* path, const PictureRequest& request) {
    // Opening the stream allocates too, before the other overload's try block is entered. A path
    // that cannot be opened gives a stream that is not open, and so NoPicture.
    try {
        pmstd::ifstream in(path);
        return LoadPicture(in, request);
    } catch (const std::bad_alloc&) {
        Picture out;
        out.failure = LoadFailure::OutOfMemory;
        return out;
    }
}

namespace {

bool HandOut(Picture picture, imaging::DecodedImage& image, CropRect& crop) {
    if (picture.failure != LoadFailure::None) return false;
    image = std::move(picture.image);
    crop = picture.crop;
    return true;
}

// Box and decode keep their defaults, so the picture comes at full size and PlaceInBox stops
// before NoFit can arise.
PictureRequest PreviewRequest(bool smallFirst) {
    PictureRequest request;
    request.which = smallFirst ? Which::Smallest : Which::Largest;
    return request;
}

}  // namespace

bool LoadPreview(pmstd::istream& in, bool smallFirst, imaging::DecodedImage& image, CropRect& crop) {
    // Let go before loading, so the old picture need not take up memory beside the new one.
    image.pixels.reset();
    return HandOut(LoadPicture(in, PreviewRequest(smallFirst)), image, crop);
}

bool LoadPreview(const char* path, bool smallFirst, imaging::DecodedImage& image, CropRect& crop) {
    image.pixels.reset();
    return HandOut(LoadPicture(path, PreviewRequest(smallFirst)), image, crop);
}

}  // namespace nef
