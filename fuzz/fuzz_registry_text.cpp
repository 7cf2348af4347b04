// The registry's stored strings over outside bytes: UTF-16 as another
// program stored it read as UTF-8, and UTF-8 from a registry file written
// as UTF-16. Whatever comes in, what comes out converts back unchanged:
// UTF-8 that was read is valid, UTF-16 that was written is whole units.
#include <cstdint>
#include <string>
#include <vector>

#include "registry/value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> stored(data, data + size);
    const std::string read = reg::Utf8Text(stored);
    const std::vector<uint8_t> written = reg::Utf16Bytes(read);
    if (written.size() % 2 || written.size() > (size / 2) * 2) __builtin_trap();
    if (reg::Utf8Text(written) != read) __builtin_trap();

    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<uint8_t> units = reg::Utf16Bytes(text);
    if (units.size() % 2 || units.size() > 2 * size) __builtin_trap();
    const std::string back = reg::Utf8Text(units);
    if (reg::Utf16Bytes(back) != units) __builtin_trap();

    // A REG_SZ reads as the text up to its first zero, or not at all.
    if (auto sz = reg::StringOf(reg::Value{reg::kSz, stored})) {
        if (sz->find('\0') != std::string::npos || reg::Utf8Text(reg::StringValue(*sz).bytes) != *sz + '\0')
            __builtin_trap();
    }
    return 0;
}
