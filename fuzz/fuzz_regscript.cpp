// The registration script reader over arbitrary text. A script it accepts
// must keep to the rules the registrar relies on; one it refuses must say
// why and hand on nothing.
#include <cstdint>
#include <string_view>

#include "shellext/regscript.h"

namespace {

using shellext::ScriptKey;

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// A registry key or value name: at most 255 characters.
void CheckName(const std::string& name) { Check(name.size() <= 255); }

void CheckKey(const ScriptKey& key, int depth) {
    Check(depth <= shellext::kMaxScriptDepth);
    CheckName(key.name);
    Check(!key.name.empty() && key.name.find('\\') == std::string::npos);
    Check(!(key.noRemove && key.forceRemove));
    Check(key.hasDefault || key.defaultValue.empty());
    for (const auto& value : key.values) CheckName(value.name);
    for (const ScriptKey& sub : key.subkeys) CheckKey(sub, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const shellext::ParseResult parsed = shellext::ParseScript(text, {{"MODULE", "C:\\Tools\\Pixmoor.DLL"}});
    if (!parsed.ok) {
        Check(!parsed.error.empty() && parsed.script.roots.empty());
        return 0;
    }
    Check(parsed.error.empty());
    for (const auto& root : parsed.script.roots) {
        for (const ScriptKey& key : root.keys) CheckKey(key, 1);
    }
    return 0;
}
