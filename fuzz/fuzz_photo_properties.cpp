// The property store's reading over arbitrary bytes: the raw EXIF values of
// one walk, the typed properties made from them and the tip's texts made
// from the same values.
#include <cstdint>
#include <string>
#include <variant>

#include "fuzz/memory_file.h"
#include "shellext/photoproperties.h"
#include "shellext/tipfields.h"

namespace {

bool Read(const uint8_t* data, size_t size, shellext::ExifValues& values) {
    pmstd::ifstream in(fuzzing::OpenMemory(data, size));
    try {
        return shellext::ReadExifValues(in, values);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Latest file time of the years up to 9999.
constexpr uint64_t kLastTicks = 2650467743990000000u;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    shellext::ExifValues values;
    if (!Read(data, size, values)) return 0;

    // Each property once, in enumeration order, with a value of its kind.
    int previous = -1;
    for (const shellext::PhotoValue& p : shellext::PhotoProperties(values)) {
        if (int(p.property) <= previous || size_t(p.property) >= shellext::kPhotoPropertyCount) __builtin_trap();
        previous = int(p.property);
        if (const std::string* text = std::get_if<std::string>(&p.value)) {
            if (text->empty() || text->size() > size + 32) __builtin_trap();
        }
        if (const shellext::FileTime* time = std::get_if<shellext::FileTime>(&p.value)) {
            if (time->ticks > kLastTicks) __builtin_trap();
        }
    }

    // The tip is the same values formatted: reading the file for it gives
    // the same texts.
    const shellext::TipFields fromValues = shellext::FormatTipFields(values);
    shellext::TipFields fromFile;
    pmstd::ifstream in(fuzzing::OpenMemory(data, size));
    try {
        if (!shellext::ExtractTipFields(in, fromFile)) __builtin_trap();
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (fromValues.exposure != fromFile.exposure || fromValues.size != fromFile.size ||
        fromValues.dateTime != fromFile.dateTime || fromValues.comment != fromFile.comment)
        __builtin_trap();
    return 0;
}
