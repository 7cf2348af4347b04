// The setup and removal programs' command lines (UTF-8 after the program's
// name), as anyone may type them.
#include <cstdint>
#include <string>

#include "installer/switches.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    const installer::SetupSwitches setup = installer::parseSetupLine(line);
    // A folder is taken only for a quiet run, and never an empty one.
    if (setup.error.empty() && setup.folder && (!setup.quiet || setup.folder->empty())) __builtin_trap();
    if (setup.folder && setup.folder->size() > line.size()) __builtin_trap();

    const installer::RemovalSwitches removal = installer::parseRemovalLine(line);
    // The folder is the line's end, as the removal export takes it.
    const std::string& rest = removal.folderLine;
    if (rest.size() > line.size() || line.compare(line.size() - rest.size(), rest.size(), rest) != 0) __builtin_trap();
    if (removal.quiet && rest.size() + 6 > line.size()) __builtin_trap();
    return 0;
}
