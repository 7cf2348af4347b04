// The installer's registry file reader: any text applied as an installation
// file and then removed must leave an in-memory registry as it was, apart
// from the per-user keys; every value the backup writes reads back exactly.
#include <cstdint>
#include <string>

#include "installer/regfile.h"
#include "installer/registry.h"
#include "memory_platform.h"

using namespace installer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::string& line : registryLines(text)) {
        std::optional<ValueLine> value = parseValueLine(line);
        if (!value || value->remove) continue;
        std::optional<ValueLine> back = parseValueLine(registryLines(formatValueLine(value->name, value->value))[0]);
        if (!back || back->name != value->name || !(back->value == value->value)) __builtin_trap();
    }

    testing::MemoryPlatform platform;
    Context context(platform);
    const std::string folder = "C:\\Program Files\\b\\P";
    platform.addFolder(folder);
    platform.addFile("C:\\setup\\install.reg", text);
    platform.createKey(Root::ClassesRoot, "existing\\child");
    platform.setValue(Root::ClassesRoot, "existing", "v", {kRegBinary, {1, 2, 3}});
    auto before = platform.keys;
    const std::string copy = folder + "\\install.reg";
    applyRegistryFile(context, "C:\\setup\\install.reg", &copy);
    deleteRegistryKeys(context, copy, folder + "\\restore.reg");
    applyRegistryFile(context, folder + "\\restore.reg", nullptr);
    for (auto it = platform.keys.begin(); it != platform.keys.end();)
        it = it->first.first == Root::CurrentUser ? platform.keys.erase(it) : std::next(it);
    if (platform.keys.size() != before.size()) __builtin_trap();
    for (const auto& [id, key] : before) {
        auto now = platform.keys.find(id);
        if (now == platform.keys.end() || now->second.values.size() != key.values.size()) __builtin_trap();
        for (const auto& [name, value] : key.values) {
            auto v = now->second.values.find(name);
            if (v == now->second.values.end() || !(v->second.second == value.second)) __builtin_trap();
        }
    }
    return 0;
}
