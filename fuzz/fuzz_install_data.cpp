// "install.dat" and the uninstall list, driven through a whole installation
// and removal in memory: any maker and product names either install below
// the chosen folder or are refused, any list lines leave every file outside
// the installation where it was, and removal takes away what was installed.
// The last byte also sets up the folder as a user may have left it: links
// to the user's own folder and files, and files of the user's under the
// names the installation uses; whatever is answered, the user's files end
// as they were.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "installer/entry.h"
#include "installer/installdata.h"
#include "installer/paths.h"
#include "memory_platform.h"

using namespace installer;

namespace {

bool below(const std::string& path, const char* folder) { return path.compare(0, strlen(folder), folder) == 0; }

enum Flags : uint8_t {
    kLinkBefore = 1,       // presets\photos: a link to the user's folder, before the installation
    kFileLinkBefore = 2,   // Glimpser.exe: a link to the user's letter
    kLinkAfter = 4,        // presets\photos, made after the installation
    kForeignProgram = 8,   // Glimpser.exe of the user's
    kForeignList = 16,     // uninstall.dat of the user's
    kForeignRegistry = 32, // install.reg and restore.reg of the user's
    kAnswerYes = 64,
    kRelocated = 128,      // presets moved away behind a link after the installation
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::optional<InstallData> record = parseInstallData(bytes);
    if (record && record->companyName.size() + record->productName.size() > 1024) __builtin_trap();
    for (size_t max : {size_t(1), size_t(5), size_t(64)}) {
        std::vector<std::string> lines = splitLines(bytes, max);
        if (lines.empty() || lines.size() > max) __builtin_trap();
    }
    const uint8_t flags = size ? data[size - 1] : 0;

    testing::MemoryPlatform platform;
    Context context(platform);
    platform.addFolder("C:\\Program Files");
    platform.addFile("C:\\Users\\me\\letter.txt", "mine");
    platform.addFile("C:\\Users\\me\\Photos\\one.jpg", "mine");
    platform.addFile("C:\\Program Files\\Other\\data.txt", "mine");
    platform.addFile("C:\\setup\\install.dat", bytes);
    platform.addFile("C:\\setup\\license.txt", "");
    platform.addFile("C:\\setup\\Glimpser.exe", "program");
    platform.addFile("C:\\setup\\presets\\a.preset", "preset");
    platform.addFile("C:\\setup\\install.reg",
                     "[HKEY_LOCAL_MACHINE\\Software\\Uninstall\\P]\n\"InstallLocation\"=\"<INSTALL_DIR>\"\n");
    platform.setCurrentFolder("C:\\setup");
    for (int i = 0; i < 8; ++i) platform.boxAnswers.push_back(flags & kAnswerYes ? kIdYes : kIdNo);

    // The folder as the user left it, where the names allow one.
    const bool usable = record && usableName(record->companyName) && usableName(record->productName);
    const std::string folder =
        usable ? "C:\\Program Files\\" + record->companyName + "\\" + record->productName : std::string();
    std::map<std::string, std::string> users;  // the user's files inside the folder, and their content
    if (usable && fitsPath(folder + "\\presets\\photos\\one.jpg")) {
        if (flags & kLinkBefore) platform.addLink(folder + "\\presets\\photos", "C:\\Users\\me\\Photos", true);
        if (flags & kFileLinkBefore) platform.addLink(folder + "\\Glimpser.exe", "C:\\Users\\me\\letter.txt", false);
        else if (flags & kForeignProgram) users[folder + "\\Glimpser.exe"] = "the user's program";
        if (flags & kForeignList) users[folder + "\\uninstall.dat"] = "the user's list";
        if (flags & kForeignRegistry) {
            users[folder + "\\install.reg"] = "the user's registry file";
            users[folder + "\\restore.reg"] = "the user's backup";
        }
        for (const auto& [path, content] : users) platform.addFile(path, content);
    }

    const std::vector<std::string> files = {"Glimpser.exe", "presets", "install.dat", "install.reg"};
    bool installed = install(context, files);
    for (const std::string& path : platform.paths())
        if (!below(path, "c:\\program files") && !below(path, "c:\\setup") && !below(path, "c:\\users") &&
            !below(path, "c:\\menu") && !below(path, "c:\\desktop") && !below(path, "c:\\windows") && path != "c:\\")
            __builtin_trap();
    if (platform.file("C:\\Users\\me\\letter.txt") != "mine") __builtin_trap();
    if (platform.file("C:\\Users\\me\\Photos\\one.jpg") != "mine") __builtin_trap();
    if (platform.listFolder("C:\\Users\\me\\Photos").size() != 1) __builtin_trap();
    // While installed, each file of the user's is where it was or kept beside.
    for (const auto& [path, content] : users)
        if (platform.file(path) != content && platform.file(path + ".bak") != content) __builtin_trap();
    if (!installed || !record) return 0;
    if (!platform.hasFile(folder + "\\Glimpser.exe")) __builtin_trap();

    if (flags & kLinkAfter) platform.addLink(folder + "\\presets\\photos", "C:\\Users\\me\\Photos", true);
    const bool relocated = flags & kRelocated && !platform.exists(folder + "\\presets\\photos");
    if (relocated) {
        platform.addFile("C:\\Users\\me\\Moved\\a.preset", "preset");
        platform.deleteFile(folder + "\\presets\\a.preset");
        platform.removeFolder(folder + "\\presets");
        platform.addLink(folder + "\\presets", "C:\\Users\\me\\Moved", true);
    }
    // The same bytes as further lines of the list: none may lead out.
    platform.appendFile(folder + "\\uninstall.dat", bytes);
    platform.setCurrentFolder("C:\\");
    uninstall(context, "\"" + folder + "\"");
    if (platform.file("C:\\Users\\me\\letter.txt") != "mine") __builtin_trap();
    if (platform.file("C:\\Users\\me\\Photos\\one.jpg") != "mine") __builtin_trap();
    if (relocated && platform.file("C:\\Users\\me\\Moved\\a.preset") != "preset") __builtin_trap();
    if (platform.file("C:\\Program Files\\Other\\data.txt") != "mine") __builtin_trap();
    if (platform.exists(folder + "\\Glimpser.exe") && !users.count(folder + "\\Glimpser.exe")) __builtin_trap();
    if (!platform.exists("C:\\setup\\Glimpser.exe")) __builtin_trap();
    // Unless the list's own lines name the copies kept beside, which makes them the installation's.
    std::string lowered = bytes;
    for (char& c : lowered) c = char(tolower(static_cast<unsigned char>(c)));
    if (lowered.find(".bak") != std::string::npos) return 0;
    for (const auto& [path, content] : users)
        if (platform.file(path) != content) __builtin_trap();
    return 0;
}
