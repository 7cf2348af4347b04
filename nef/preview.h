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
    NoFit,        // there is a picture, but its fit in the box asked for has no area
};

// One line of text for a failure, as the tool prints it.
const char* Describe(LoadFailure failure);

// The JPEG decoder's limits, from ReaderLimits, for a stream with
// bytesAvailable bytes of file from its start.
imaging::JpegLimits ReaderJpegLimits(uint64_t bytesAvailable);

// Boxes up to this width take the file's smallest picture first.
constexpr int32_t kSmallThumbnailWidth = 160;
// Largest side of a box; keeps the fitted sizes far from overflow.
constexpr int32_t kMaxBox = 32767;

// Which of the file's pictures a request takes: the first that decodes,
// from the small end or from the large end.
enum class Which {
    Largest,
    Smallest,
    ForBox,  // smallest first for a box up to kSmallThumbnailWidth wide (no box counts as 0 wide), largest above
};

// How the chosen picture may be decoded. Reduced decoding is libjpeg's DCT
// scaling (imaging::DctDenominatorFor, imaging::DctEighthsFor), so it
// applies to JPEG pictures only.
enum class Decode {
    FullSize,
    ReducedForBox,  // the smallest power-of-two DCT scale that still covers the picture's fit in the box
    // The smallest M/8 scale that covers it: fewer pixels to decode and
    // average, for callers that only reduce the picture further.
    EighthsForBox,
    SmallestScale,  // the smallest DCT scale there is: the picture's full size, cheaply
};

// A file's pages as one reading of it found them, kept for the loads that
// follow, so that they do not read the directories again.
struct FilePages {
    LoadFailure failure = LoadFailure::NotTiff;  // None when the file is TIFF-structured or a JPEG file
    PageList pages;      // sorted by ascending stored size
    bool cut = false;    // the page limit left pages unread

    // Pages are the reader's own type: made and ended where it is complete.
    FilePages();
    ~FilePages();
    FilePages(FilePages&&) noexcept;
    FilePages& operator=(FilePages&&) noexcept;
};

// Reads the header and the pages of the file (or a JPEG file's one page),
// sorted. Never throws std::bad_alloc: that is OutOfMemory in failure.
FilePages ReadFilePages(pmstd::istream& in);

struct Picture;

// Takes a JPEG picture's rows as they decode instead of the picture, where
// the picture needs no turning: the loader offers it each such picture it
// is about to decode, laid out as the Picture it would hand back. Called
// from inside the decoder, so neither may throw.
class RowTaker {
public:
    virtual ~RowTaker() = default;
    // decodedWidth x decodedHeight rows (reduced at a DCT scale) of the
    // picture `planned` describes (full size, crop, source and fit; no
    // image): true to take them, false to have the picture whole.
    virtual bool Take(const Picture& planned, int32_t decodedWidth, int32_t decodedHeight) noexcept = 0;
    // count rows from row y on, stride bytes apart, as imaging::RowSink
    // hands them.
    virtual void Rows(const uint8_t* first, uint64_t stride, int32_t y, int32_t count) noexcept = 0;
};

// What a caller asks the loader for.
struct PictureRequest {
    Which which = Which::Largest;
    int32_t boxWidth = 0;  // the box the picture goes into; 0 x 0 for none
    int32_t boxHeight = 0;
    Decode decode = Decode::FullSize;
    // The pages a reading of the same file kept; null: read them. A load
    // leaves them as it found them, so they serve any number of loads, one
    // at a time.
    FilePages* pages = nullptr;
    // Non-null: a picture it takes goes to it row by row (Picture::handedOn).
    RowTaker* rows = nullptr;
};

// What the loader hands back.
struct Picture {
    LoadFailure failure = LoadFailure::NoPicture;  // None when image holds a picture
    imaging::DecodedImage image;  // upright and whole; smaller than the full size when decoded reduced
    int32_t fullWidth = 0;        // the size of the picture image stands for
    int32_t fullHeight = 0;
    CropRect crop;          // the proportions of the file's largest page, in full-size pixels
    imaging::Rect source;   // crop clipped to the picture (SourceArea)
    imaging::Rect fit;      // FitInBox(source's size, box): where the picture goes in the box; empty without a box
    // The request's RowTaker took the picture's rows: image has the decoded
    // size and no pixels.
    bool handedOn = false;
};

// The size of the picture a smallest- or largest-first load would choose, from the pages' tags and the
// frame headers of their JPEG streams, without decoding: the first page, in
// the request's direction, whose picture is of a kind and size the decoders
// take. A JPEG page is measured by its frame header; an uncompressed one by
// its tags.
struct PictureHeader {
    LoadFailure failure = LoadFailure::NoPicture;  // None, or why there is no picture
    int32_t width = 0;   // upright, full size
    int32_t height = 0;
    bool jpeg = false;   // a JPEG picture: it decodes at DCT scales
};
PictureHeader MeasurePicture(pmstd::istream& in, const FilePages& pages, bool smallFirst);

// The part of a width x height picture that crop names. A right or bottom of
// 0 stands for the picture's edge; the rectangle is clipped to the picture,
// and one with nothing left in it gives the whole picture.
imaging::Rect SourceArea(const CropRect& crop, int32_t width, int32_t height);

// The picture a request asks for. A box side below 1 or above kMaxBox
// (other than the 0 x 0 of no box) gives NoPicture without reading; a fit
// without area gives NoFit, with image, crop and source still filled. On
// any other failure image is empty.
// Never throws std::bad_alloc: memory running out is OutOfMemory.
Picture LoadPicture(pmstd::istream& in, const PictureRequest& request);
Picture LoadPicture(const char* path, const PictureRequest& request);

// The smallest (smallFirst) or largest decodable picture of the file, upright
// and full size, with its crop rectangle; whether there is one. At entry
// image.pixels is set to none; on failure width, height and crop keep the
// caller's values.
bool LoadPreview(const char* path, bool smallFirst, imaging::DecodedImage& image, CropRect& crop);
bool LoadPreview(pmstd::istream& in, bool smallFirst, imaging::DecodedImage& image, CropRect& crop);

}  // namespace nef
