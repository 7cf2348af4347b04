#include "shellext/win32/streamsource.h"

#include <algorithm>

namespace pixmoor {

StreamSource::StreamSource(IStream* stream) : stream_(stream) {
    STATSTG stat{};
    if (!stream || FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return;
    size_ = stat.cbSize.QuadPart;
    valid_ = true;
}

size_t StreamSource::readAt(uint64_t offset, void* buffer, size_t n) {
    if (!valid_ || offset >= size_) return 0;
    // The stated size is the end: bytes past it are not the file's.
    n = size_t(std::min<uint64_t>(n, size_ - offset));
    LARGE_INTEGER to;
    to.QuadPart = LONGLONG(offset);
    if (offset > uint64_t(INT64_MAX) || FAILED(stream_->Seek(to, STREAM_SEEK_SET, nullptr))) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < n) {
        const ULONG want = ULONG(std::min<size_t>(n - done, size_t(1) << 30));
        ULONG got = 0;
        const HRESULT hr = stream_->Read(out + done, want, &got);
        // A count above what was asked for is not believed.
        if (FAILED(hr) || got == 0 || got > want) break;
        done += got;
    }
    return done;
}

}  // namespace pixmoor
