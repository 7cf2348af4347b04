// The NEF decoder of the imaging component over arbitrary bytes on a
// memory stream, as its COM classes drive it: one reading of the file, the
// frame's picture copied with a few rectangles from the pages that reading
// kept, the native sizes with their turned copies, the thumbnail and the
// metadata blocks with their query paths. The last input
// byte chooses how the stream misbehaves (fuzz/faulty_source.h).
#include <cstdint>
#include <new>
#include <vector>

#include "fuzz/faulty_source.h"
#include "nef/tiff.h"
#include "shellext/nefframe.h"

namespace {

// A copy of area: checked first, then into a buffer exactly that large.
void Copy(const imaging::DecodedImage& picture, const imaging::Rect* rect, int orientation) {
    const imaging::Rect whole{0, 0, picture.width, picture.height};
    const imaging::Rect asked = rect ? *rect : whole;
    const std::optional<imaging::Rect> area =
        shellext::CheckCopy(&asked, picture.width, picture.height, uint64_t(picture.width) * 3, UINT64_MAX);
    if (!area) return;
    const imaging::Rect turned = shellext::TurnedSize(*area, orientation);
    const uint64_t stride = uint64_t(turned.width) * 3 + 1;
    const uint64_t bytes = turned.height > 0 ? stride * uint64_t(turned.height - 1) + uint64_t(turned.width) * 3 : 0;
    if (!shellext::CheckCopy(nullptr, turned.width, turned.height, stride, bytes)) __builtin_trap();
    if (area->width == 0 || area->height == 0) return;
    std::vector<uint8_t> out(bytes);
    if (!shellext::CopyTurned(picture.View(), *area, orientation, out.data(), stride)) return;
}

// Every listed path names its entry, and every entry holds what its type
// and count say.
void CheckBlocks(const shellext::MetadataBlocks& blocks) {
    for (const shellext::MetadataBlock& block : blocks.blocks)
        for (const shellext::MetadataEntry& entry : block.entries)
            if (entry.value.size() != uint64_t(entry.count) * nef::TypeSize(entry.type)) __builtin_trap();
    for (const std::string& path : shellext::QueryPaths(blocks, "/")) {
        const std::optional<shellext::QueryTarget> target = shellext::ResolveQueryPath(blocks, path);
        if (!target || !target->entry) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzing::FaultySource bytes(data, size - 1, data[size - 1]);
    try {
        shellext::FrameInfo info = shellext::ReadFrameInfo(bytes);
        if (info.resolution.x < 1 || info.resolution.y < 1) __builtin_trap();
        if (!info.Ours()) return 0;
        if (info.width <= 0 || info.height <= 0 || !info.blocks) __builtin_trap();
        CheckBlocks(*info.blocks);

        // The full picture, then one native size, each with a few rectangles.
        const uint8_t pick = size >= 2 ? data[size - 2] : 0;
        const shellext::NativeSize sizes[] = {
            {info.width, info.height, {}},
            shellext::ClosestSize(info, uint32_t(pick) + 1, uint32_t(pick) + 1),
        };
        for (const shellext::NativeSize& native : sizes) {
            if (!shellext::NativeSizeOf(info, uint32_t(native.width), uint32_t(native.height))) __builtin_trap();
            imaging::DecodedImage picture;
            pmstd::ifstream in(bytes);
            if (shellext::LoadFramePicture(in, native, picture, &info.pages) != nef::LoadFailure::None) continue;
            // A stream that reads differently the second time may give
            // another picture; the COM frame refuses that, as here.
            if (picture.width != native.width || picture.height != native.height) continue;
            const imaging::Rect corner{0, 0, 1, 1};
            const imaging::Rect middle{picture.width / 3, picture.height / 3, picture.width / 2, picture.height / 2};
            const imaging::Rect outside{picture.width - 1, 0, 2, 1};
            const int orientation = *shellext::OrientationForTransform(uint32_t(pick & 3));
            for (const imaging::Rect* rect : {static_cast<const imaging::Rect*>(nullptr), &corner, &middle, &outside})
                Copy(picture, rect, orientation);
        }
        imaging::DecodedImage thumbnail;
        pmstd::ifstream in(bytes);
        shellext::LoadFrameThumbnail(in, thumbnail, &info.pages);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 0;
}
