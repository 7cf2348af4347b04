/*
 * Copies a shell stream into a temporary file for the core to read: OpenCoreStream walks the
 * stated size in chunks, and ReadStreamAt seeks for each one and gathers the stream's short reads.
 */
#include "shellext/win32/streamreader.h"

#include <cstdio>
#include <vector>

namespace pixmoor {

size_t ReadStreamAt(IStream* stream, uint64_t offset, void* buffer, size_t n) {
    LARGE_INTEGER to;
    to.QuadPart = LONGLONG(offset);
    if (offset > uint64_t(INT64_MAX) || FAILED(stream->Seek(to, STREAM_SEEK_SET, nullptr))) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < n) {
        // ULONG holds 32 bits where size_t may hold 64: a request for 3 GiB goes out as three
        // reads of 1 GiB.
        const ULONG want = ULONG(std::min<size_t>(n - done, 1u << 30));
        ULONG got = 0;
        const HRESULT hr = stream->Read(out + done, want, &got);
        // A stream that claims more than it was asked for is not believed.
        if (FAILED(hr) || got == 0 || got > want) break;
        done += got;
    }
    return done;
}

std::unique_ptr<pmstd::ifstream> OpenCoreStream(IStream* stream) {
    STATSTG stat{};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return nullptr;
    FILE* copy = std::tmpfile();
    if (!copy) return nullptr;
    std::vector<uint8_t> chunk(1 << 16);
    for (uint64_t at = 0; at < stat.cbSize.QuadPart;) {
        // The last chunk is cut to what is left: 150000 bytes go as 65536, 65536 and 18928.
        const size_t want = size_t(std::min<uint64_t>(chunk.size(), stat.cbSize.QuadPart - at));
        const size_t got = ReadStreamAt(stream, at, chunk.data(), want);
        if (got > 0) std::fwrite(chunk.data(), 1, got, copy);
        if (got < want) break;
        at += got;
    }
    std::rewind(copy);
    return std::make_unique<pmstd::ifstream>(copy);
}

}  // namespace pixmoor
