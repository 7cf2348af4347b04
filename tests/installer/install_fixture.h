// A source folder as the setup program leaves it, in memory.
#pragma once
#include <string>
#include <vector>

#include "installer/entry.h"
#include "memory_platform.h"

namespace installer::testing {

inline const std::string kInstalled = "C:\\Program Files\\brambleco\\Pixmoor";

// Writes the source folder into a platform and makes it current.
inline void addSourceFolder(MemoryPlatform& platform) {
    platform.addFolder("C:\\Program Files");
    // Every Windows has the list of installed programs.
    platform.createKey(Root::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
    platform.addFile("C:\\setup\\install.dat", "brambleco\nPixmoor\n400\n501\n");
    platform.addFile("C:\\setup\\license.txt", "Terms.");
    platform.addFile("C:\\setup\\Glimpser.exe", "glimpser");
    platform.addFile("C:\\setup\\Pixmoor.dll", "pixmoor");
    platform.addFile("C:\\setup\\pixmoorc.cpl", "applet");
    platform.addFile("C:\\setup\\Nestlow.dll", "nestlow");
    platform.addFile("C:\\setup\\install.reg",
                     "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pixmoor]\n"
                     "\"DisplayName\"=\"Pixmoor\"\n"
                     "\"UninstallString\"=\"rundll32.exe Nestlow.dll,Uninstall \\\"<INSTALL_DIR>\\\"\"\n");
    platform.setCurrentFolder("C:\\setup");
}

struct InstallFixture {
    MemoryPlatform platform;
    Context context{platform};
    std::vector<std::string> files = {"Glimpser.exe", "Pixmoor.dll", "pixmoorc.cpl", "install.dat",
                                      "install.reg", "Nestlow.dll"};

    InstallFixture() { addSourceFolder(platform); }
    bool install() { return installer::install(context, files); }
    // The folder as an earlier installation left it, with these files of its own.
    void earlierInstallation(const std::vector<std::string>& names) {
        std::string list = kInstalled + "\\uninstall.dat\n";
        for (const std::string& name : names) list += kInstalled + "\\" + name + "\n";
        platform.addFile(kInstalled + "\\uninstall.dat", list);
    }
    std::string listed() const { return platform.file(kInstalled + "\\uninstall.dat"); }
};

}  // namespace installer::testing
