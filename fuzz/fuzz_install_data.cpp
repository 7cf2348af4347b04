// "install.dat" and the line splitter: any bytes give a record or a clean
// refusal, and the splitter never yields more lines than asked for.
#include <cstdint>
#include <string>

#include "installer/installdata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::optional<installer::InstallData> record = installer::parseInstallData(bytes);
    if (record && record->companyName.size() + record->productName.size() > 1024) __builtin_trap();
    for (size_t max : {size_t(1), size_t(5), size_t(64)}) {
        std::vector<std::string> lines = installer::splitLines(bytes, max);
        if (lines.empty() || lines.size() > max) __builtin_trap();
    }
    return 0;
}
