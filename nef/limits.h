// Resource limits of the NEF reader. A file that goes past any of them is
// treated like any other file without a picture: the reader never lets the
// file's own numbers decide how much memory or time it spends.
#pragma once
#include <cstdint>

namespace nef {

struct ReaderLimits {
    // Directories read per file (main chain plus sub-images), against loops
    // and lists of thousands of sub-images.
    static constexpr uint32_t maxPages = 64;

    // Bytes of tag values copied out of one file, as a multiple of the file's
    // size plus a fixed allowance. A value must also lie inside the file.
    static constexpr uint64_t tagBytesPerFileByte = 4;
    static constexpr uint64_t tagBytesAllowance = 1u << 20;

    // Largest picture decoded, in pixels: 64 Mpx keeps every camera preview
    // (up to 60 Mpx) and bounds one buffer to 192 MiB.
    static constexpr uint64_t maxPixels = 64ull * 1024 * 1024;

    // Pixels decoded or tried for one file in all. Pages that share one
    // stream, or streams that fail only late in decoding, cannot make a small
    // file cost one full decode per page.
    static constexpr uint64_t maxPixelsPerFile = 2 * maxPixels;

    // An uncompressed page may claim at most this many bytes more than the
    // file holds (missing strips stay black, but a few bytes of file cannot
    // make the reader allocate gigabytes).
    static constexpr uint64_t stripSlackBytes = 1u << 20;

    // A JPEG stream may claim at most this many pixels per byte of file left
    // after its start; baseline coding cannot reach a quarter of that.
    static constexpr uint64_t jpegPixelsPerByte = 1024;

    // Bytes of file libjpeg may read for one file in all, as a multiple of
    // its size: a stream that fails only at the end of the file has libjpeg
    // read to the end, and every page may point at such a stream.
    static constexpr uint64_t jpegBytesPerFileByte = 4;

    // Marker segments the JPEG size scan walks before it gives up: real
    // streams reach their frame header within a few dozen, and every page of
    // a file may point its scan at the same long run of markers.
    static constexpr uint32_t maxJpegMarkers = 4096;

    // Working memory libjpeg may take for one stream.
    static constexpr long jpegMaxMemory = 512l * 1024 * 1024;
};

}  // namespace nef
