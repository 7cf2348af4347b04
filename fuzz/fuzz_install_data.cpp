// "install.dat" and the uninstall list, driven through a whole installation
// and removal in memory: any maker and product names either install below
// the chosen folder or are refused, any list lines leave every file outside
// the installation where it was, and removal takes away what was installed.
#include <cstdint>
#include <cstring>
#include <string>

#include "installer/entry.h"
#include "installer/installdata.h"
#include "installer/paths.h"
#include "memory_platform.h"

using namespace installer;

namespace {

bool below(const std::string& path, const char* folder) { return path.compare(0, strlen(folder), folder) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::optional<InstallData> record = parseInstallData(bytes);
    if (record && record->companyName.size() + record->productName.size() > 1024) __builtin_trap();
    for (size_t max : {size_t(1), size_t(5), size_t(64)}) {
        std::vector<std::string> lines = splitLines(bytes, max);
        if (lines.empty() || lines.size() > max) __builtin_trap();
    }

    testing::MemoryPlatform platform;
    Context context(platform);
    platform.addFolder("C:\\Program Files");
    platform.addFile("C:\\Users\\me\\letter.txt", "mine");
    platform.addFile("C:\\Program Files\\Other\\data.txt", "mine");
    platform.addFile("C:\\setup\\install.dat", bytes);
    platform.addFile("C:\\setup\\license.txt", "");
    platform.addFile("C:\\setup\\Glimpser.exe", "program");
    platform.addFile("C:\\setup\\install.reg",
                     "[HKEY_LOCAL_MACHINE\\Software\\Uninstall\\P]\n\"InstallLocation\"=\"<INSTALL_DIR>\"\n");
    platform.setCurrentFolder("C:\\setup");
    const std::vector<std::string> files = {"Glimpser.exe", "install.dat", "install.reg"};
    bool installed = install(context, files);
    for (const std::string& path : platform.paths())
        if (!below(path, "c:\\program files") && !below(path, "c:\\setup") && !below(path, "c:\\users") &&
            !below(path, "c:\\menu") && !below(path, "c:\\desktop") && !below(path, "c:\\windows") && path != "c:\\")
            __builtin_trap();
    if (!installed || !record) return 0;
    const std::string folder = "C:\\Program Files\\" + record->companyName + "\\" + record->productName;
    if (!platform.hasFile(folder + "\\Glimpser.exe")) __builtin_trap();

    // The same bytes as further lines of the list: none may lead out.
    platform.appendFile(folder + "\\uninstall.dat", bytes);
    platform.setCurrentFolder("C:\\");
    uninstall(context, "\"" + folder + "\"");
    if (platform.file("C:\\Users\\me\\letter.txt") != "mine") __builtin_trap();
    if (platform.file("C:\\Program Files\\Other\\data.txt") != "mine") __builtin_trap();
    if (platform.exists(folder + "\\Glimpser.exe") || platform.exists("C:\\setup\\Glimpser.exe") == false)
        __builtin_trap();
    return 0;
}
