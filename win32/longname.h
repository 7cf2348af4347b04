// The form of a file name the wide file functions open whatever its length.
// Platform-free (it only looks at separators), so the rule is tested
// natively; counts are UTF-16 units on Windows.
#pragma once
#include <cstddef>
#include <string>

namespace win32 {

// Names this long or longer no longer fit the system's MAX_PATH buffers.
constexpr size_t kMaxPathChars = 260;

// fullName as CreateFileW takes it: a full name of kMaxPathChars or more
// gets the "\\?\" prefix (a share's "\\server\share\..." becomes
// "\\?\UNC\server\share\..."), which lifts the limit. Shorter names, names
// already in a device or "\\?\" form, and names that are not full (the
// prefix turns off the system's own reading of "." and "..") are returned
// as they are.
std::wstring LongNameForm(const std::wstring& fullName);

}  // namespace win32
