// Choosing and decoding the picture of a NEF file.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/image.h"
#include "imaging/jpeg.h"
#include "nef/stream.h"
#include "nef/tiff.h"

namespace nef {

struct CropRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;   // exclusive
    int32_t bottom = 0;  // exclusive
};

// Why a file gave no picture.
enum class LoadFailure {
    None,         // there is a picture
    NotTiff,      // the file is not TIFF-structured
    NoPicture,    // no page holds a picture that decodes
    PastLimit,    // a picture was refused by a limit of nef/limits.h
    OutOfMemory,  // memory ran out while loading
};

// One line of text for a failure, as the tool prints it.
const char* Describe(LoadFailure failure);

using PageList = std::vector<std::unique_ptr<TiffPage>>;

// Reads the main chain from the header's first directory and the first
// directory's sub-images into pages, in reading order. Loops and revisits
// end the walk; at most ReaderLimits::maxPages pages are read. True when
// that limit left pages unread. The budget is the load's.
bool ReadPageList(pmstd::istream& in, LoadBudget& budget, const pmstd::TiffHeader& header, PageList& pages);
// The pages read on their own, as a load of their own.
bool ReadPageList(pmstd::istream& in, const pmstd::TiffHeader& header, PageList& pages);

// The JPEG decoder's limits, from ReaderLimits, for a stream with
// bytesAvailable bytes of file from its start.
imaging::JpegLimits ReaderJpegLimits(uint64_t bytesAvailable);

// Stable sort by ascending stored image size.
void SortPagesBySize(PageList& pages);

// Narrows (0, 0, width, height) to the physical proportions of page largest.
CropRect CropToProportions(int32_t width, int32_t height, const TiffPage& largest);

// The smallest (smallFirst) or largest decodable picture of the file, upright,
// with its crop rectangle. On failure image.pixels is empty and width, height
// and crop keep the caller's values.
// Never throws std::bad_alloc: memory running out is OutOfMemory.
LoadFailure LoadPreviewWhy(pmstd::istream& in, bool smallFirst, imaging::DecodedImage& image, CropRect& crop);
LoadFailure LoadPreviewWhy(const char* path, bool smallFirst, imaging::DecodedImage& image, CropRect& crop);
// A box to decode a JPEG picture reduced for (libjpeg's DCT scaling, by
// imaging::DctDenominatorFor); none with sides of 0.
struct ReduceFor {
    int32_t boxWidth = 0;
    int32_t boxHeight = 0;
};
// LoadPreviewWhy with the picture possibly decoded reduced: image may be
// smaller than the fullWidth x fullHeight picture it stands for, and crop is
// in the full size's pixels.
LoadFailure LoadPreviewReduced(pmstd::istream& in, bool smallFirst, const ReduceFor& reduce,
                               imaging::DecodedImage& image, CropRect& crop, int32_t& fullWidth, int32_t& fullHeight);
// The same, saying only whether there is a picture.
bool LoadPreview(const char* path, bool smallFirst, imaging::DecodedImage& image, CropRect& crop);
bool LoadPreview(pmstd::istream& in, bool smallFirst, imaging::DecodedImage& image, CropRect& crop);

}  // namespace nef
