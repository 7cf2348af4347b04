/*
 * Extracts one path from the command line into a fixed buffer, clearing it first so that early
 * returns leave it empty.
 */
#include "viewer/command_line.h"

#include <cstring>

namespace viewer {

PathKind PathFromCommandLine(const char* line, char (&path)[kPathBytes]) {
    path[0] = '\0';
    if (!line) return PathKind::Empty;

    const char* start = line;
    size_t length = std::strlen(line);
    if (line[0] == '"') {
        start = line + 1;
        const char* closing = std::strchr(start, '"');
        length = closing ? size_t(closing - start) : std::strlen(start);
    }
    // Also catches a pair of quotes with nothing between them.
    if (length == 0) return PathKind::Empty;
    // Equality is refused too, as the terminator needs a byte.
    if (length >= kPathBytes) return PathKind::TooLong;

    std::memcpy(path, start, length);
    path[length] = '\0';
    return PathKind::File;
}

}  // namespace viewer
