// The viewer's command line: the input is the text after the program's
// name (cut at its first zero byte, as the platform would).
#include <cstdint>
#include <cstring>
#include <string>

#include "viewer/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    char path[viewer::kPathBytes];
    std::memset(path, 0x55, sizeof path);
    const viewer::PathKind kind = viewer::PathFromCommandLine(line.c_str(), path);
    const size_t length = strnlen(path, sizeof path);
    if (length == sizeof path) __builtin_trap();  // never unterminated
    if (kind != viewer::PathKind::File) {
        if (length != 0) __builtin_trap();
        return 0;
    }
    // The path is a piece of the line with nothing cut off; a quoted one
    // holds no quote.
    const char* text = line.c_str();
    const bool quoted = text[0] == '"';
    if (length == 0 || (quoted && std::strchr(path, '"'))) __builtin_trap();
    const char* start = quoted ? text + 1 : text;
    if (std::strncmp(start, path, length) != 0) __builtin_trap();
    if (!quoted && start[length] != '\0') __builtin_trap();
    if (quoted && start[length] != '\0' && start[length] != '"') __builtin_trap();
    return 0;
}
