// The JPEG marker walk that sizes a preview from its frame header.
#include <cstdint>

#include "fuzz/memory_file.h"
#include "nef/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pmstd::memorysource bytes(data, size);
    pmstd::ifstream in(bytes);
    uint32_t width = 0, height = 0;
    if (in.ReadJpegSize(width, height) && (width > 65535 || height > 65535)) __builtin_trap();
    return 0;
}
