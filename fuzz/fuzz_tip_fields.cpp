// Info-tip extraction over arbitrary bytes: every directory it visits
// (main chain, sub-images, EXIF, maker note) comes from the input.
#include <cstdint>

#include "fuzz/memory_file.h"
#include "shellext/tipfields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pmstd::ifstream in(fuzzing::OpenMemory(data, size));
    shellext::TipFields fields;
    try {
        if (!shellext::ExtractTipFields(in, fields)) return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Each text comes from at most the file's own bytes plus a fixed frame.
    const std::string* texts[] = {&fields.model,    &fields.dateTime,    &fields.exposure, &fields.size,
                                  &fields.flash,    &fields.focalLength, &fields.comment,  &fields.copyright};
    for (const std::string* t : texts)
        if (t->size() > size + 256) __builtin_trap();
    return 0;
}
