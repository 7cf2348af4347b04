/*
 * Gives the readers a cursor over a byte source and checks the TIFF header through it. Positions
 * are clamped to the size taken at attach, so moving never fails; only a read that comes up short
 * clears the good flag, and nothing here sets it again. Small reads are copied out of one block
 * that is refilled on demand, while large ones bypass it.
 */
#include "nef/stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "nef/jpegmarkers.h"

namespace pmstd {

void stream::Attach(source* bytes) {
    bytes_ = bytes;
    good_ = bytes != nullptr;
    pos_ = 0;
    size_ = bytes ? bytes->size() : 0;
}

void stream::seek(uint64_t offset) {
    if (!bytes_) return;
    // Nothing can be read past the end, so a seek beyond it lands at the end.
    pos_ = offset > size_ ? size_ : offset;
}

void stream::skip(int64_t delta) {
    if (!bytes_) return;
    // Negating delta + 1 first keeps the lowest int64_t from overflowing: -5 gives 4, then 5.
    const uint64_t back = delta < 0 ? uint64_t(-(delta + 1)) + 1 : 0;
    if (delta < 0) {
        seek(back > pos_ ? 0 : pos_ - back);
    } else {
        const uint64_t ahead = uint64_t(delta);
        // pos_ never exceeds size_, so the subtraction cannot wrap, whereas pos_ + ahead might.
        seek(ahead > size_ - pos_ ? size_ : pos_ + ahead);
    }
}

size_t istream::ReadAvailable(void* buffer, size_t n) {
    if (!bytes_) {
        good_ = false;
        return 0;
    }
    if (n == 0) return 0;
    const size_t got = pos_ < size_ ? Fetch(pos_, static_cast<uint8_t*>(buffer), n) : 0;
    pos_ += got;
    if (got == n) return got;
    // Whatever the source could not give, there is nothing more before the
    // end: the stream stands there, as a file handle would.
    pos_ = size_;
    good_ = false;
    return got;
}

size_t istream::Fetch(uint64_t at, uint8_t* out, size_t n) {
    Block& b = *block_;
    size_t done = 0;
    while (done < n) {
        if (at >= b.start && at < b.start + b.bytes) {
            const size_t offset = size_t(at - b.start);
            const size_t take = std::min(n - done, b.bytes - offset);
            std::memcpy(out + done, b.data + offset, take);
            done += take;
            at += take;
            continue;
        }
        // Large reads (tag values, whole strips) go straight to the caller.
        if (n - done >= Block::kBytes) return done + bytes_->readAt(at, out + done, n - done);
        // Rounds down to a multiple of 4096, so at = 5000 loads the block from 4096 and the copy
        // starts 904 bytes in.
        b.start = at & ~uint64_t(Block::kBytes - 1);
        b.bytes = bytes_->readAt(b.start, b.data, Block::kBytes);
        if (at >= b.start + b.bytes) {
            b.bytes = 0;
            break;
        }
    }
    return done;
}

ifstream::ifstream(const char* path) : owned_(OpenFileSource(path)) { Attach(owned_.get()); }

// A null handle leaves owned_ empty, and the stream is then not good.
ifstream::ifstream(FILE* adopted) {
    if (adopted) owned_ = std::make_unique<filesource>(adopted);
    Attach(owned_.get());
}

ifstream::ifstream(std::unique_ptr<source> owned) : owned_(std::move(owned)) { Attach(owned_.get()); }

ifstream::ifstream(source& borrowed) { Attach(&borrowed); }

// Shares the owner's block, so the owner must outlive the probe. A refill by either one only costs
// the other a reload, since each keeps its own position.
probestream::probestream(istream& owner) {
    block_ = owner.block_;
    bytes_ = owner.bytes();
    good_ = owner.good();
    size_ = owner.size();
    pos_ = owner.tell();
}

TiffHeader ReadTiffHeader(istream& in) {
    uint8_t b[8] = {};
    in.seek(0);
    in.read(b, sizeof b);
    return ParseTiffHeader(b);
}

TiffHeader ParseTiffHeader(const uint8_t bytes[8]) {
    uint8_t b[8];
    std::memcpy(b, bytes, sizeof b);
    // Reversing the fields lets one little-endian decode serve both orders: 00 2A becomes 2A 00,
    // which reads as 42.
    if (b[0] == 'M') {
        std::swap(b[2], b[3]);
        std::swap(b[4], b[7]);
        std::swap(b[5], b[6]);
    }
    uint16_t magic = uint16_t(b[2] | (b[3] << 8));
    uint32_t offset = uint32_t(b[4]) | (uint32_t(b[5]) << 8) | (uint32_t(b[6]) << 16) | (uint32_t(b[7]) << 24);
    TiffHeader h;
    h.bigEndian = b[0] == 'M';
    h.firstOffset = offset;
    h.valid = magic == 42 && b[0] == b[1] && (b[0] == 'I' || b[0] == 'M') && offset != 0;
    return h;
}

bool istream::ReadJpegSize(uint32_t& width, uint32_t& height) {
    const std::optional<nef::JpegFrameSize> frame = nef::ReadJpegFrameSize(*this);
    // On failure width and height keep the caller's values.
    if (!frame) return false;
    width = frame->width;
    height = frame->height;
    return true;
}

}  // namespace pmstd
