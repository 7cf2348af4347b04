// The property store's reading over arbitrary bytes: the raw EXIF values of
// one walk, the typed properties made from them and the tip's texts made
// from the same values. The last input byte chooses how the bytes before it
// misbehave the way a shell stream can: reads cut short from some offset, or
// a stated size that is not the real one; the file's own bytes stay first,
// so the TIFF seeds keep their meaning.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <variant>

#include "fuzz/faulty_source.h"
#include "fuzz/memory_file.h"
#include "shellext/photoproperties.h"
#include "shellext/tipfields.h"

namespace {

// Latest file time of the years up to 9999.
constexpr uint64_t kLastTicks = 2650467743990000000u;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzing::FaultySource bytes(data, size - 1, data[size - 1]);
    shellext::ExifValues values;
    try {
        pmstd::ifstream in(bytes);
        if (!shellext::ReadExifValues(in, values)) return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }

    // Each property once, in enumeration order, with a value of its kind.
    int previous = -1;
    for (const shellext::PhotoValue& p : shellext::PhotoProperties(values, shellext::KeepWallClock)) {
        if (int(p.property) <= previous || size_t(p.property) >= shellext::kPhotoPropertyCount) __builtin_trap();
        previous = int(p.property);
        if (const std::string* text = std::get_if<std::string>(&p.value)) {
            if (text->empty() || text->size() > size + 32) __builtin_trap();
        }
        if (const shellext::FileTime* time = std::get_if<shellext::FileTime>(&p.value)) {
            if (time->ticks > kLastTicks) __builtin_trap();
        }
    }

    // The tip is the same values formatted: reading the same bytes for it
    // gives the same texts.
    const shellext::TipFields fromValues = shellext::FormatTipFields(values);
    shellext::TipFields fromFile;
    try {
        pmstd::ifstream in(bytes);
        if (!shellext::ExtractTipFields(in, fromFile)) __builtin_trap();
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (fromValues.exposure != fromFile.exposure || fromValues.size != fromFile.size ||
        fromValues.dateTime != fromFile.dateTime || fromValues.comment != fromFile.comment ||
        fromValues.model != fromFile.model)
        __builtin_trap();
    return 0;
}
