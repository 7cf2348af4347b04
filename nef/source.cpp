#include "nef/source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace pmstd {

namespace {

// 64-bit positions so that offsets at or beyond 2 GiB are reachable.
int Seek64(FILE* f, uint64_t offset, int whence) {
#ifdef _WIN32
    return _fseeki64(f, int64_t(offset), whence);
#else
    return fseeko(f, static_cast<off_t>(offset), whence);
#endif
}

int64_t Tell64(FILE* f) {
#ifdef _WIN32
    return _ftelli64(f);
#else
    return static_cast<int64_t>(ftello(f));
#endif
}

}  // namespace

filesource::filesource(const char* path) {
    if (!path) return;
#ifndef _WIN32
    // A regular file is read by position through its descriptor alone: no
    // C library stream to allocate, fill or close.
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        fd_ = fd;
        size_ = uint64_t(info.st_size);
        return;
    }
    file_ = fdopen(fd, "rb");
    if (!file_) {
        close(fd);
        return;
    }
    std::setvbuf(file_, nullptr, _IONBF, 0);
    TakeSize();
#else
    file_ = std::fopen(path, "rb");
    if (!file_) return;
    // Streams read in blocks of their own; a second buffer in the C library
    // would only copy every byte once more.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    at_ = 0;
    atKnown_ = true;
    struct stat info;
    if (fstat(fileno(file_), &info) == 0 && S_ISREG(info.st_mode)) {
        size_ = uint64_t(info.st_size);
        return;  // still at 0
    }
    TakeSize();
#endif
}

filesource::filesource(FILE* adopted) : file_(adopted) { TakeSize(); }

filesource::~filesource() {
    if (file_) std::fclose(file_);
#ifndef _WIN32
    if (fd_ >= 0) close(fd_);
#endif
}

void filesource::TakeSize() {
    if (!file_) return;
    if (Seek64(file_, 0, SEEK_END) == 0) {
        int64_t end = Tell64(file_);
        size_ = end > 0 ? static_cast<uint64_t>(end) : 0;
    }
    atKnown_ = false;
}

size_t filesource::readAt(uint64_t offset, void* buffer, size_t n) {
    // Nothing is asked past the size taken at the start, which also spares
    // the read that would only find the end.
    if (!valid() || offset >= size_) return 0;
    if (n > size_ - offset) n = size_t(size_ - offset);
    if (n == 0) return 0;
#ifndef _WIN32
    // One positioned read, where a seek and a read would be two calls into
    // the system: a tip makes a handful of reads in all.
    if (fd_ >= 0) {
        size_t got = 0;
        while (got < n) {
            const ssize_t r = pread(fd_, static_cast<uint8_t*>(buffer) + got, n - got, off_t(offset + got));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += size_t(r);
        }
        return got;
    }
#endif
    if (!atKnown_ || at_ != offset) {
        atKnown_ = Seek64(file_, offset, SEEK_SET) == 0;
        if (!atKnown_) return 0;
        at_ = offset;
    }
    size_t got = std::fread(buffer, 1, n, file_);
    at_ += got;
    if (got < n) {
        // End of file or an error: the next read seeks afresh.
        std::clearerr(file_);
        atKnown_ = false;
    }
    return got;
}

size_t memorysource::readAt(uint64_t offset, void* buffer, size_t n) {
    if (offset >= size_) return 0;
    const size_t got = size_t(n < size_ - offset ? n : size_ - offset);
    std::memcpy(buffer, data_ + offset, got);
    return got;
}

std::unique_ptr<source> OpenFileSource(const char* path) {
    auto file = std::make_unique<filesource>(path);
    if (!file->valid()) return nullptr;
    return file;
}

cachedsource::cachedsource(source& base) : base_(base), pages_(new Page[kPages]) {}

const cachedsource::Page& cachedsource::PageAt(uint64_t offset) {
    const uint64_t start = offset - offset % kPageBytes;
    for (size_t i = 0; i < kPages; ++i)
        if (pages_[i].filled && pages_[i].start == start) return pages_[i];
    Page& page = pages_[next_];
    next_ = (next_ + 1) % kPages;
    page.start = start;
    page.bytes = base_.readAt(start, page.data, kPageBytes);
    page.filled = true;
    return page;
}

size_t cachedsource::readAt(uint64_t offset, void* buffer, size_t n) {
    if (n > kPageBytes) return base_.readAt(offset, buffer, n);
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < n) {
        const uint64_t at = offset + done;
        if (at < offset) break;  // past the end of 64 bits
        const Page& page = PageAt(at);
        const size_t within = size_t(at - page.start);
        if (within >= page.bytes) break;  // the source ended, or failed, here
        const size_t take = std::min(n - done, page.bytes - within);
        std::memcpy(out + done, page.data + within, take);
        done += take;
    }
    return done;
}

}  // namespace pmstd
