// Makes a 96 pixel thumbnail and reads the tip fields of one NEF through the
// project's public headers; prints the thumbnail's size and the model.
#include <cstdio>

#include "nef/preview.h"
#include "nef/stream.h"
#include "nef/thumbnail.h"
#include "shellext/tipfields.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    pmstd::ifstream in(argv[1]);
    const nef::Picture thumbnail = nef::MakeThumbnail(in, 96, 96);
    if (thumbnail.failure != nef::LoadFailure::None) {
        std::fprintf(stderr, "%s\n", nef::Describe(thumbnail.failure));
        return 1;
    }
    shellext::TipFields fields;
    if (!shellext::ExtractTipFields(argv[1], fields)) return 1;
    std::printf("%dx%d %s\n", thumbnail.image.width, thumbnail.image.height, fields.model.c_str());
    return thumbnail.image.width == 96 && thumbnail.image.height > 0 && !fields.model.empty() ? 0 : 1;
}
