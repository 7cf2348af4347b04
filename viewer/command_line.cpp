/*
 * Finds the file to show in two steps: ArgumentsOf skips the program's name, and
 * PathFromCommandLine takes the path from what remains.
 */
#include "viewer/command_line.h"

#include <cwchar>

namespace viewer {

namespace {

bool Blank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

const wchar_t* ArgumentsOf(const wchar_t* commandLine) {
    if (!commandLine) return L"";
    const wchar_t* at = commandLine;
    if (*at == L'"') {
        ++at;
        while (*at && *at != L'"') ++at;
        // An unclosed quote stops at the terminator, which must not be stepped over.
        if (*at) ++at;
    } else {
        while (*at && !Blank(*at)) ++at;
    }
    while (Blank(*at)) ++at;
    // Points into the caller's line, so it is valid only as long as that buffer.
    return at;
}

PathKind PathFromCommandLine(const wchar_t* line, std::wstring& path) {
    path.clear();
    if (!line) return PathKind::Empty;

    const wchar_t* start = line;
    size_t length = std::wcslen(line);
    if (line[0] == L'"') {
        start = line + 1;
        const wchar_t* closing = std::wcschr(start, L'"');
        length = closing ? size_t(closing - start) : std::wcslen(start);
    }
    if (length == 0) return PathKind::Empty;
    if (length > kPathChars) return PathKind::TooLong;

    path.assign(start, length);
    return PathKind::File;
}

}  // namespace viewer
