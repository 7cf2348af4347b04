#include "win32/filesource.h"

#include <algorithm>
#include <vector>

#include "win32/longname.h"

namespace win32 {

namespace {

HANDLE OpenForReading(const std::wstring& name, DWORD& error) {
    const HANDLE file = CreateFileW(SystemFileName(name).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    error = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    return file;
}

}  // namespace

std::wstring SystemFileName(const std::wstring& name) {
    if (name.size() < kMaxPathChars) return name;
    const DWORD needed = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return name;
    std::vector<wchar_t> full(needed);
    const DWORD length = GetFullPathNameW(name.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return name;
    return LongNameForm(std::wstring(full.data(), length));
}

FileSource::FileSource(const std::wstring& name) : file_(OpenForReading(name, error_)) {
    if (!file_) return;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file_.get(), &size) || size.QuadPart < 0) {
        error_ = GetLastError();
        file_.reset();
        return;
    }
    size_ = uint64_t(size.QuadPart);
}

size_t FileSource::readAt(uint64_t offset, void* buffer, size_t n) {
    if (!file_ || offset >= size_) return 0;
    n = size_t(std::min<uint64_t>(n, size_ - offset));
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < n) {
        // Seek, then read: a read that carries its offset in an OVERLAPPED
        // costs Wine a round trip to its server (about 18 us, against 1 us),
        // and a thumbnail makes a few dozen. The handle is this source's
        // own, read from one thread, so its file position is ours to move.
        LARGE_INTEGER from;
        from.QuadPart = LONGLONG(offset + done);
        if (!SetFilePointerEx(file_.get(), from, nullptr, FILE_BEGIN)) break;
        const DWORD want = DWORD(std::min<size_t>(n - done, size_t(1) << 30));
        DWORD got = 0;
        if (!ReadFile(file_.get(), out + done, want, &got, nullptr) || got == 0 || got > want) break;
        done += got;
    }
    return done;
}

}  // namespace win32
