// Writes Glimpser's icon and button images into a folder, for the resource
// compiler. Runs on the build machine.
#include <cstdio>
#include <string>

#include "viewer/art/art.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_viewer_art FOLDER\n");
        return 2;
    }
    for (const viewer::art::ArtFile& file : viewer::art::AllArt()) {
        const std::string path = std::string(argv[1]) + "/" + file.name;
        FILE* out = std::fopen(path.c_str(), "wb");
        const bool ok = out && std::fwrite(file.bytes.data(), 1, file.bytes.size(), out) == file.bytes.size();
        if (out && std::fclose(out) != 0) out = nullptr;
        if (!ok || !out) {
            std::fprintf(stderr, "make_viewer_art: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
