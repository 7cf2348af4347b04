// What the fuzz targets share. Inputs are read through memory sources
// (nef/source.h), the same stream code a file goes through.
#pragma once
#include <cstddef>
#include <cstdint>

#include "nef/source.h"

namespace fuzzing {

// Reads the first and the last byte of a buffer the reader says it filled,
// so that a buffer shorter than its claimed size trips AddressSanitizer.
inline void TouchEnds(const uint8_t* p, uint64_t bytes) {
    if (!p || bytes == 0) __builtin_trap();
    volatile uint8_t sink = p[0];
    sink = p[bytes - 1];
    (void)sink;
}

}  // namespace fuzzing
