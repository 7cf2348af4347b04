// The one picture a NEF gives programs that open pictures through the
// platform's imaging component: which files are ours, the frame's size and
// resolution, the sizes it decodes to natively, and the checks every copy of
// pixels passes; its metadata blocks are in metadatablocks.h.
// Platform-free, so that the tests and the fuzz target reach all of it; the
// decoder's COM classes (win32/wic/) only map it to interfaces and HRESULTs.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "imaging/image.h"
#include "nef/preview.h"
#include "nef/stream.h"
#include "shellext/metadatablocks.h"
#include "shellext/tipfields.h"

namespace shellext {

struct Resolution {
    double x = 96;
    double y = 96;
};

// Dots per inch from the first directory's XResolution, YResolution and
// ResolutionUnit (inch when absent, centimetre converted); 96, the screen's,
// for a side that is absent, not a positive number, given without a unit
// or outside 1 to 65535.
Resolution ResolutionOf(const ExifValues& values);

// What one reading of a file tells the decoder.
struct FrameInfo {
    bool tiff = false;  // starts with a valid TIFF header
    bool nikon = false;  // Make, or the maker note, is Nikon's
    nef::LoadFailure failure = nef::LoadFailure::NoPicture;  // of the largest picture
    int32_t width = 0;   // the largest picture, upright, full size
    int32_t height = 0;
    bool reducible = false;  // a JPEG picture: it decodes at DCT scales
    Resolution resolution;
    ExifValues values;
    // The pages this reading found, which every later decode of the same
    // file uses instead of reading the directories again.
    nef::FilePages pages;
    // The first directory and the EXIF directory as the file holds them,
    // shared by the frame's metadata readers.
    std::shared_ptr<const MetadataBlocks> blocks;

    // A file for this decoder: everything else goes to the system's TIFF
    // decoder, on every system's arbitration.
    bool Ours() const { return tiff && nikon && failure == nef::LoadFailure::None; }
};

// Reads the file's values and its pages, and measures its largest picture
// from the pages' tags and its JPEG frame header without decoding it, each
// reading over a stream of its own (a stream stays failed once a read past
// the end of a damaged file failed). The picture decodes at the first copy
// of pixels; one that then does not decode to the size measured is a
// damaged file. Never throws std::bad_alloc: that is OutOfMemory in failure.
FrameInfo ReadFrameInfo(pmstd::source& bytes);

// ---- native sizes -----------------------------------------------------------

struct NativeSize {
    int32_t width = 0;
    int32_t height = 0;
    // What decodes the largest picture to this size: at full size, or at
    // the DCT scale of a box it just covers.
    nef::PictureRequest request;
};

// The largest picture, upright and uncropped, at size. With pages (the
// reading's kept pages of the same file) the directories are not read again.
nef::LoadFailure LoadFramePicture(pmstd::istream& in, const NativeSize& size, imaging::DecodedImage& image,
                                  nef::FilePages* pages = nullptr);
// The smallest picture (the file's RGB thumbnail), upright.
nef::LoadFailure LoadFrameThumbnail(pmstd::istream& in, imaging::DecodedImage& image,
                                    nef::FilePages* pages = nullptr);

// The size the picture decodes to for a request of width x height: the
// thumbnail path's DCT scale for that box (the smallest that still covers
// its fit), never larger than the full size; the full size for a request
// without area or a picture that does not reduce.
NativeSize ClosestSize(const FrameInfo& info, uint32_t width, uint32_t height);
// The native size that is exactly width x height, if there is one.
std::optional<NativeSize> NativeSizeOf(const FrameInfo& info, uint32_t width, uint32_t height);

// The EXIF orientation (2 to 8) that a WICBitmapTransformOptions value asks
// for: the quarter turns (0, 1, 2, 3) and the two flips (8, 0x10); 1 for
// none; nothing for combinations.
std::optional<int> OrientationForTransform(uint32_t options);

// ---- copying pixels ---------------------------------------------------------

// The part of a width x height, 24-bit picture that a copy with rect (null:
// the whole picture), stride and bufferSize writes; nothing when the
// rectangle is not inside the picture, the stride is shorter than a row of
// it or the buffer shorter than its rows, all of which the caller answers
// with E_INVALIDARG, as the system's own decoders do.
std::optional<imaging::Rect> CheckCopy(const imaging::Rect* rect, int32_t width, int32_t height, uint64_t stride,
                                       uint64_t bufferSize);
// Copies area (checked by CheckCopy) of picture into out, rows stride apart.
void CopyArea(const imaging::BgrView& picture, const imaging::Rect& area, uint8_t* out, uint64_t stride);
// The size of area turned by an EXIF orientation.
imaging::Rect TurnedSize(const imaging::Rect& area, int orientation);
// Copies area of picture turned by orientation (OrientationForTransform)
// into out, whose size CheckCopy has checked for TurnedSize(area). The turn
// writes straight into out and needs no memory of its own, so it does not
// fail: true.
bool CopyTurned(const imaging::BgrView& picture, const imaging::Rect& area, int orientation, uint8_t* out,
                uint64_t stride);

}  // namespace shellext
