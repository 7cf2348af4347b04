// A file opened by its UTF-16 name as the bytes under the core's readers:
// no 8-bit name on the way, so any name the shell or a command line hands
// over opens, of any length.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "imaging/bytesource.h"
#include "win32/handles.h"

namespace win32 {

// name as the wide file functions open it: names past MAX_PATH are made
// full (GetFullPathNameW) and take the "\\?\" form (win32/longname.h).
std::wstring SystemFileName(const std::wstring& name);

// A file opened for reading (others may read, write and delete it meanwhile),
// read by position. Like any ByteSource it serves one reader at a time.
class FileSource final : public imaging::ByteSource {
public:
    // valid() is false when the file cannot be opened or its size read;
    // error() then holds the system's reason.
    explicit FileSource(const std::wstring& name);

    bool valid() const { return bool(file_); }
    DWORD error() const { return error_; }
    HANDLE handle() const { return file_.get(); }

    uint64_t size() const override { return size_; }
    size_t readAt(uint64_t offset, void* buffer, size_t n) override;

private:
    DWORD error_ = ERROR_SUCCESS;  // first: the opening below sets it
    FileHandle file_;
    uint64_t size_ = 0;
};

}  // namespace win32
