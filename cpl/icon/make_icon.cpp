// make_icon OUT.ico: writes the applet's icon (icon.h).
#include <cstdio>

#include "cpl/icon/icon.h"

// Builds the whole icon in memory before it opens the output, and exits with 0 on success, 1 on a
// file error and 2 on wrong usage.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon OUT.ico\n");
        return 2;
    }
    const std::vector<uint8_t> bytes = cpl::MakeAppletIcon();
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first so that it happens even after a short write; its flush can still fail.
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "make_icon: could not write %s\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
