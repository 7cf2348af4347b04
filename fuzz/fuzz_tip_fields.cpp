// Info-tip extraction over arbitrary bytes: every directory it visits
// (main chain, sub-images, EXIF, maker note) comes from the input.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/memory_file.h"
#include "shellext/tipfields.h"

namespace {

bool Extract(const uint8_t* data, size_t size, shellext::TipFields& fields) {
    pmstd::memorysource bytes(data, size);
    pmstd::ifstream in(bytes);
    try {
        return shellext::ExtractTipFields(in, fields);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::vector<const std::string*> Texts(const shellext::TipFields& f) {
    return {&f.model, &f.dateTime, &f.exposure, &f.size, &f.flash, &f.focalLength, &f.comment, &f.copyright};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    shellext::TipFields first, second;
    if (!Extract(data, size, first)) return 0;
    // The same bytes give the same texts: anything else reads memory that
    // the file never filled.
    if (!Extract(data, size, second)) __builtin_trap();
    const auto a = Texts(first), b = Texts(second);
    for (size_t i = 0; i < a.size(); ++i) {
        // Each text comes from at most the file's own bytes plus a fixed frame.
        if (a[i]->size() > size + 256 || *a[i] != *b[i]) __builtin_trap();
    }
    return 0;
}
