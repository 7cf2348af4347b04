// The benchmarks' reference decoder: libjpeg-turbo at its best, from
// memory, blue-green-red straight into one buffer, 16 rows per call.
#pragma once
#include <cstddef>
#include <cstdint>

namespace bench {

// Decodes the JPEG stream at 1/denominator of its size; false when it does
// not decode.
bool LibjpegDecode(const uint8_t* data, size_t size, unsigned denominator);

}  // namespace bench
