// The tip's number formatting: 8 input bytes are the numerator and the
// denominator (little-endian), shorter inputs are zero-padded.
#include <cstdint>
#include <cstring>

#include "shellext/tipfields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t b[8] = {};
    std::memcpy(b, data, size < sizeof b ? size : sizeof b);
    nef::Rational r;
    r.numerator = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    r.denominator = uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16 | uint32_t(b[7]) << 24;
    // "-2147483648/2147483647" is the longest fraction; %g stays shorter.
    std::string e = shellext::FormatExposure(r);
    std::string d = shellext::FormatDecimal(r);
    if (e.empty() || e.size() > 22 || d.empty() || d.size() > 16) __builtin_trap();
    return 0;
}
