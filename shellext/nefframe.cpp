#include "shellext/nefframe.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

#include "imaging/fit.h"
#include "imaging/orientation.h"
#include "nef/tiff.h"

namespace shellext {

namespace {

constexpr double kScreenDpi = 96;
// Past this a resolution says more about the writer than the picture.
constexpr double kMaxDpi = 65535;

// For example, 300/1 with unit 2 gives 300, 118/1 with unit 3 gives 118 * 2.54 = 299.72, and
// 72/100 with unit 2 gives 0.72, which is below 1 and so becomes 96.
double Dpi(const std::optional<nef::Rational>& r, uint16_t unit) {
    if (!r || r->denominator == 0 || r->numerator == 0) return kScreenDpi;
    double dpi = double(r->numerator) / double(r->denominator);
    if (unit == 3)
        dpi *= 2.54;
    else if (unit != 2)
        return kScreenDpi;  // no unit, or one TIFF does not know
    return dpi >= 1 && dpi <= kMaxDpi ? dpi : kScreenDpi;
}

// Only text is folded to upper case, so prefix must be given in capitals. The cast matters because
// toupper is undefined for negative char values.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// Rounds up: a side of 6001 at denominator 8 gives 6008 / 8 = 751. The sum is made in 64 bits, so
// a side near the int32_t limit does not overflow.
int64_t Reduced(int32_t side, int32_t denominator) { return (int64_t(side) + denominator - 1) / denominator; }

// The box that makes the reduced decode use denominator: the reduced size
// is a fit it just covers, and the next scale does not.
// A box beyond the loader's largest is not offered.
std::optional<nef::PictureRequest> BoxFor(const FrameInfo& info, int32_t denominator) {
    const nef::PictureRequest box{nef::Which::Largest, int32_t(Reduced(info.width, denominator)),
                                  int32_t(Reduced(info.height, denominator)), nef::Decode::ReducedForBox};
    if (box.boxWidth < 1 || box.boxHeight < 1 || box.boxWidth > nef::kMaxBox || box.boxHeight > nef::kMaxBox)
        return std::nullopt;
    // A box made by rounding up can match another scale than the one it came from, and then the
    // decoded size would differ from the one stated.
    if (imaging::DctDenominatorFor(info.width, info.height, box.boxWidth, box.boxHeight) != denominator)
        return std::nullopt;
    return box;
}

NativeSize FullSize(const FrameInfo& info) { return {info.width, info.height, nef::PictureRequest()}; }

}  // namespace

Resolution ResolutionOf(const ExifValues& values) {
    return {Dpi(values.xResolution, values.resolutionUnit), Dpi(values.yResolution, values.resolutionUnit)};
}

FrameInfo ReadFrameInfo(pmstd::source& file) {
    FrameInfo info;
    try {
        // The readings below visit the same directories.
        pmstd::cachedsource bytes(file);
        {
            pmstd::ifstream in(bytes);
            info.tiff = ReadExifValues(in, info.values);
        }
        if (!info.tiff) {
            info.failure = nef::LoadFailure::NotTiff;
            return info;
        }
        info.nikon = StartsWithNoCase(info.values.make, "NIKON") || info.values.nikonMakerNote;
        info.resolution = ResolutionOf(info.values);
        if (!info.nikon) return info;
        // The pages' tags and the picture's frame header tell its size; the
        // pixels wait for the first copy.
        pmstd::ifstream in(bytes);
        info.pages = nef::ReadFilePages(in);
        const nef::PictureHeader header = nef::MeasurePicture(in, info.pages, false);
        info.failure = header.failure;
        if (info.failure != nef::LoadFailure::None) return info;
        info.width = header.width;
        info.height = header.height;
        info.blocks = std::make_shared<const MetadataBlocks>(ReadMetadataBlocks(bytes));
        // The smallest DCT scale gives a smaller picture than the full one.
        info.reducible = header.jpeg && (info.width > 1 || info.height > 1);
    } catch (const std::bad_alloc&) {
        info.failure = nef::LoadFailure::OutOfMemory;
    }
    return info;
}

nef::LoadFailure LoadFramePicture(pmstd::istream& in, const NativeSize& size, imaging::DecodedImage& image,
                                  nef::FilePages* pages) {
    nef::PictureRequest request = size.request;
    request.pages = pages;
    nef::Picture picture = nef::LoadPicture(in, request);
    image = std::move(picture.image);
    // The box only picks the scale; the frame is the whole picture, not its
    // fit in the box.
    return picture.failure == nef::LoadFailure::NoFit ? nef::LoadFailure::None : picture.failure;
}

nef::LoadFailure LoadFrameThumbnail(pmstd::istream& in, imaging::DecodedImage& image, nef::FilePages* pages) {
    nef::PictureRequest request{nef::Which::Smallest};
    request.pages = pages;
    nef::Picture picture = nef::LoadPicture(in, request);
    image = std::move(picture.image);
    return picture.failure;
}

NativeSize ClosestSize(const FrameInfo& info, uint32_t width, uint32_t height) {
    // One side reaching the full size is enough to get the full size. The test also keeps the
    // casts to int32_t below in range, as both sides are then smaller than an int32_t side.
    if (!info.reducible || width == 0 || height == 0 || width >= uint32_t(info.width) ||
        height >= uint32_t(info.height))
        return FullSize(info);
    const int32_t denominator = imaging::DctDenominatorFor(info.width, info.height, int32_t(width), int32_t(height));
    if (denominator == 1) return FullSize(info);
    // A scale no box reaches exactly is not offered.
    const std::optional<nef::PictureRequest> box = BoxFor(info, denominator);
    if (!box) return FullSize(info);
    return {int32_t(Reduced(info.width, denominator)), int32_t(Reduced(info.height, denominator)), *box};
}

std::optional<NativeSize> NativeSizeOf(const FrameInfo& info, uint32_t width, uint32_t height) {
    if (width == uint32_t(info.width) && height == uint32_t(info.height)) return FullSize(info);
    if (!info.reducible) return std::nullopt;
    for (int32_t denominator : {2, 4, 8}) {
        // Sizes must match to the pixel: 6000 x 4000 can offer 3000 x 2000, 1500 x 1000 and 750 x
        // 500, where BoxFor agrees. When it refuses, the loop goes on, because tiny pictures can
        // round to the same size at two denominators.
        if (Reduced(info.width, denominator) != width || Reduced(info.height, denominator) != height) continue;
        if (std::optional<nef::PictureRequest> box = BoxFor(info, denominator))
            return NativeSize{int32_t(width), int32_t(height), *box};
    }
    return std::nullopt;
}

std::optional<int> OrientationForTransform(uint32_t options) {
    // The value is compared whole, not bit by bit, so 9 (a quarter turn with a mirror) falls to
    // the default. Orientations 5 and 7 are never returned.
    switch (options) {
        case 0: return 1;
        case 1: return 6;     // a quarter turn clockwise
        case 2: return 3;     // a half turn
        case 3: return 8;     // three quarters
        case 8: return 2;     // mirrored left to right
        case 0x10: return 4;  // upside down
        default: return std::nullopt;
    }
}

std::optional<imaging::Rect> CheckCopy(const imaging::Rect* rect, int32_t width, int32_t height, uint64_t stride,
                                       uint64_t bufferSize) {
    const imaging::Rect area = rect ? *rect : imaging::Rect{0, 0, width, height};
    if (area.x < 0 || area.y < 0 || area.width < 0 || area.height < 0 ||
        int64_t(area.x) + area.width > width || int64_t(area.y) + area.height > height)
        return std::nullopt;
    // An empty area passes whatever the stride and buffer are. Leaving here also keeps area.height
    // - 1 below from turning -1 into a huge unsigned number.
    if (area.width == 0 || area.height == 0) return area;
    // The last row needs no padding: 100 x 10 pixels at stride 304 need 304 * 9 + 300 = 3036
    // bytes, not 3040.
    const uint64_t rowBytes = uint64_t(area.width) * 3;
    if (stride < rowBytes) return std::nullopt;
    // 64 bits: a stride and a height of 32 bits each cannot overflow it.
    if (stride * uint64_t(area.height - 1) + rowBytes > bufferSize) return std::nullopt;
    return area;
}

void CopyArea(const imaging::BgrView& picture, const imaging::Rect& area, uint8_t* out, uint64_t stride) {
    // area is in the picture's coordinates, while out starts at the area's own top left corner.
    // Only rowBytes are written per row, so the padding up to stride keeps what it held.
    const size_t rowBytes = size_t(area.width) * 3;
    for (int32_t y = 0; y < area.height; ++y) {
        const uint8_t* from = picture.pixels + uint64_t(area.y + y) * picture.stride + uint64_t(area.x) * 3;
        std::memcpy(out + uint64_t(y) * stride, from, rowBytes);
    }
}

imaging::Rect TurnedSize(const imaging::Rect& area, int orientation) {
    if (imaging::SwapsSides(orientation)) return {0, 0, area.height, area.width};
    return {0, 0, area.width, area.height};
}

bool CopyTurned(const imaging::BgrView& picture, const imaging::Rect& area, int orientation, uint8_t* out,
                uint64_t stride) {
    if (area.width == 0 || area.height == 0) return true;
    const imaging::BgrView part{picture.pixels + uint64_t(area.y) * picture.stride + uint64_t(area.x) * 3, area.width,
                                area.height, picture.stride};
    imaging::Orient(part, orientation, out, stride);
    return true;
}

}  // namespace shellext
