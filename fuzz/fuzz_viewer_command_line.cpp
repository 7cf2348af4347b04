// The viewer's command line: the input, taken as UTF-16LE units, is the
// whole line as the system keeps it (cut at its first zero unit, as the
// platform would); the program's name goes first, then the path is taken.
#include <cstdint>
#include <cwchar>
#include <string>

#include "viewer/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring whole;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const wchar_t unit = wchar_t(data[i] | (data[i + 1] << 8));
        if (unit == 0) break;
        whole += unit;
    }
    const wchar_t* line = viewer::ArgumentsOf(whole.c_str());
    // What follows the name lies inside the line and starts with no blank.
    if (line < whole.c_str() || line > whole.c_str() + whole.size()) __builtin_trap();
    if (*line == L' ' || *line == L'\t') __builtin_trap();

    std::wstring path = L"stale";
    const viewer::PathKind kind = viewer::PathFromCommandLine(line, path);
    if (kind != viewer::PathKind::File) {
        if (!path.empty()) __builtin_trap();
        return 0;
    }
    // The path is a piece of the line with nothing cut off; a quoted one
    // holds no quote.
    const bool quoted = line[0] == L'"';
    if (path.empty() || path.size() > viewer::kPathChars || (quoted && path.find(L'"') != std::wstring::npos))
        __builtin_trap();
    const wchar_t* start = quoted ? line + 1 : line;
    if (std::wcsncmp(start, path.c_str(), path.size()) != 0) __builtin_trap();
    const wchar_t next = start[path.size()];
    if (!quoted && next != L'\0') __builtin_trap();
    if (quoted && next != L'\0' && next != L'"') __builtin_trap();
    return 0;
}
