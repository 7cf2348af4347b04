#include "nef/preview.h"

#include <algorithm>

#include "imaging/jpeg.h"
#include "nef/jpegfile.h"
#include "nef/limits.h"

namespace nef {

namespace {

// Only byte-aligned grey, RGB and RGBA samples in one plane decode to
// something meaningful.
bool StripLayoutSupported(const TiffPage& page) {
    uint32_t bits = page.bitsPerSample ? page.bitsPerSample.u16(0) : 8;
    if (bits == 0 || bits % 8 != 0 || bits > 32) return false;
    uint16_t spp = page.samplesPerPixel;
    if (spp != 1 && spp != 3 && spp != 4) return false;
    return page.planarConfig != 2 || spp == 1;
}

bool StripSizeAllowed(TiffPage& page, const pmstd::istream& in, LoadBudget& budget) {
    if (page.width == 0 || page.height == 0) return false;
    uint64_t pixels = uint64_t(page.width) * page.height;
    if (pixels > std::min(ReaderLimits::maxPixels, budget.Pixels()) ||
        imaging::RowStride(page.width, 3) * page.height > in.size() + ReaderLimits::stripSlackBytes) {
        page.pastLimit = true;
        return false;
    }
    budget.SpendPixels(pixels);
    return true;
}

bool DecodeJpegAt(TiffPage& page, const pmstd::istream& in, LoadBudget& budget, uint64_t offset, int32_t boxWidth,
                  int32_t boxHeight) {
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

bool TiffPage::LoadImage(pmstd::istream& in, LoadBudget& budget, int32_t boxWidth, int32_t boxHeight) {
    pastLimit = false;
    bool produced = false;
    if (const TiffTag* jpeg = directory.FindTag(kJpegInterchangeFormat)) {
        produced = DecodeJpegAt(*this, in, budget, Load32(jpeg->Data()), boxWidth, boxHeight);
    } else if (compression == 6 && stripOffsets) {
        produced = DecodeJpegAt(*this, in, budget, stripOffsets.Offset(0), boxWidth, boxHeight);
    } else if ((compression == 0 || compression == 1) && photometric <= 2) {
        produced = StripLayoutSupported(*this) && StripSizeAllowed(*this, in, budget) && ReadStrips(in);
    }
    if (produced) ApplyOrientation();
    return produced;
}

bool ReadPageList(pmstd::istream& in, const pmstd::TiffHeader& header, PageList& pages) {
    LoadBudget budget(in.size());
    return ReadPageList(in, budget, header, pages);
}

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
        if (std::find(visited, visited + visitedCount, offset) != visited + visitedCount) return nullptr;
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
    for (uint32_t i = 0; i < subs.count && !cut; ++i) {
        uint32_t offset = subs.Offset(i);
        if (offset == 0) break;
        readAt(offset);
    }
    return cut;
}

void SortPagesBySize(PageList& pages) {
    std::stable_sort(pages.begin(), pages.end(),
                     [](const std::unique_ptr<TiffPage>& a, const std::unique_ptr<TiffPage>& b) {
                         return a->imageBytes < b->imageBytes;
                     });
}

CropRect CropToProportions(int32_t width, int32_t height, const TiffPage& L) {
    // Products of 32-bit sizes and resolutions overflow 64 bits; 128 bits
    // cannot overflow here.
    using Wide = __int128;
    CropRect crop{0, 0, width, height};
    Wide a = L.xResolution.numerator ? L.xResolution.numerator : 1;
    Wide b = L.yResolution.numerator ? L.yResolution.numerator : 1;
    Wide pw = (Wide(L.width) * 100 / a) * L.xResolution.denominator;
    Wide ph = (Wide(L.height) * 100 / b) * L.yResolution.denominator;
    if ((pw > ph) != (width > height)) std::swap(pw, ph);
    if (pw == 0 || ph == 0) return crop;
    const Wide w = width, h = height;
    if (h * pw > w * ph) {
        Wide x = h - (w * ph / pw) + 3;
        crop.top += int32_t(x - x / 2);
        crop.bottom -= int32_t(x / 2);
    } else {
        Wide x = w - (h * pw / ph) + 3;
        crop.left += int32_t(x - x / 2);
        crop.right -= int32_t(x / 2);
    }
    return crop;
}

const char* Describe(LoadFailure failure) {
    switch (failure) {
        case LoadFailure::None: return "the file holds a picture";
        case LoadFailure::NotTiff: return "not a TIFF-structured file";
        case LoadFailure::NoPicture: return "no picture in the file can be decoded";
        case LoadFailure::PastLimit: return "the file's picture is past the reader's limits";
        case LoadFailure::OutOfMemory: return "out of memory";
    }
    return "no picture in the file can be decoded";
}

namespace {

// The first page, smallest or largest first, whose picture decodes; pastLimit
// tells whether a limit refused any page tried before it.
TiffPage* FirstDecodable(PageList& pages, pmstd::istream& in, LoadBudget& budget, bool smallFirst,
                         const ReduceFor& reduce, bool& pastLimit) {
    const size_t count = pages.size();
    for (size_t i = 0; i < count; ++i) {
        TiffPage& page = *pages[smallFirst ? i : count - 1 - i];
        if (page.LoadImage(in, budget, reduce.boxWidth, reduce.boxHeight)) return &page;
        pastLimit = pastLimit || page.pastLimit;
    }
    return nullptr;
}

LoadFailure LoadPicture(pmstd::istream& in, bool smallFirst, const ReduceFor& reduce, imaging::DecodedImage& image,
                        CropRect& crop, int32_t& fullWidth, int32_t& fullHeight) {
    if (!in.is_open()) return LoadFailure::NoPicture;
    // One budget for the whole load: every page read and tried spends it.
    LoadBudget budget(in.size());
    pmstd::TiffHeader header = pmstd::ReadTiffHeader(in);
    PageList pages;
    bool pastLimit = false;
    if (header.valid)
        pastLimit = ReadPageList(in, budget, header, pages);
    else if (!ReadJpegFilePage(in, pages))
        return LoadFailure::NotTiff;
    SortPagesBySize(pages);

    TiffPage* chosen = FirstDecodable(pages, in, budget, smallFirst, reduce, pastLimit);
    if (!chosen) return pastLimit ? LoadFailure::PastLimit : LoadFailure::NoPicture;
    // The largest picture takes the main page's orientation.
    if (!smallFirst && chosen != pages.front().get() && pages.front()->orientation != 1) {
        chosen->orientation = pages.front()->orientation;
        chosen->ApplyOrientation();
    }

    image.width = chosen->bits.width;
    image.height = chosen->bits.height;
    image.pixels = std::move(chosen->bits.pixels);
    // The crop comes from the picture's full size, also when it was decoded
    // reduced.
    fullWidth = int32_t(chosen->width);
    fullHeight = int32_t(chosen->height);
    crop = CropRect{0, 0, fullWidth, fullHeight};
    if (pages.size() >= 2) crop = CropToProportions(fullWidth, fullHeight, *pages.back());
    return LoadFailure::None;
}

}  // namespace

LoadFailure LoadPreviewReduced(pmstd::istream& in, bool smallFirst, const ReduceFor& reduce,
                               imaging::DecodedImage& image, CropRect& crop, int32_t& fullWidth, int32_t& fullHeight) {
    image.pixels.reset();
    try {
        return LoadPicture(in, smallFirst, reduce, image, crop, fullWidth, fullHeight);
    } catch (const std::bad_alloc&) {
        image.pixels.reset();
        return LoadFailure::OutOfMemory;
    }
}

LoadFailure LoadPreviewWhy(pmstd::istream& in, bool smallFirst, imaging::DecodedImage& image, CropRect& crop) {
    int32_t fullWidth = 0, fullHeight = 0;
    return LoadPreviewReduced(in, smallFirst, ReduceFor(), image, crop, fullWidth, fullHeight);
}

LoadFailure LoadPreviewWhy(const char* path, bool smallFirst, imaging::DecodedImage& image, CropRect& crop) {
    image.pixels.reset();
    try {
        pmstd::ifstream in(path);
        return LoadPreviewWhy(in, smallFirst, image, crop);
    } catch (const std::bad_alloc&) {
        return LoadFailure::OutOfMemory;
    }
}

bool LoadPreview(pmstd::istream& in, bool smallFirst, imaging::DecodedImage& image, CropRect& crop) {
    return LoadPreviewWhy(in, smallFirst, image, crop) == LoadFailure::None;
}

bool LoadPreview(const char* path, bool smallFirst, imaging::DecodedImage& image, CropRect& crop) {
    return LoadPreviewWhy(path, smallFirst, image, crop) == LoadFailure::None;
}

}  // namespace nef
