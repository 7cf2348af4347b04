// Removal from the uninstall list, after an installation in memory.
#include <gtest/gtest.h>

#include "install_fixture.h"
#include "installer/uninstall.h"

namespace installer {
namespace {

using testing::InstallFixture;
using testing::kInstalled;

const std::string kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pixmoor";

struct Installed : InstallFixture {
    Installed() {
        EXPECT_TRUE(install());
        platform.boxes.clear();
        platform.calls.clear();
        platform.setCurrentFolder("C:\\");
    }
    void uninstall(const std::string& line = "\"" + kInstalled + "\"") { installer::uninstall(context, line); }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& box : platform.boxes) out.push_back(box.text);
        return out;
    }
};

TEST(Uninstall, RemovesEverythingItInstalled) {
    Installed f;
    f.platform.addFile("C:\\menu\\Pixmoor\\user's own.lnk", "mine");
    f.platform.addFile("C:\\desktop\\other.lnk", "mine");
    f.uninstall();
    EXPECT_FALSE(f.platform.exists(kInstalled));
    EXPECT_TRUE(f.platform.exists("C:\\Program Files\\brambleco"));
    EXPECT_EQ(f.platform.file("C:\\windows\\Nestlow.dll"), "nestlow");  // the copy that removes stays
    EXPECT_FALSE(f.platform.exists("C:\\menu\\Pixmoor\\Glimpser.lnk"));
    EXPECT_FALSE(f.platform.exists("C:\\desktop\\Glimpser.lnk"));
    EXPECT_TRUE(f.platform.exists("C:\\menu\\Pixmoor\\user's own.lnk"));  // only the links it made
    EXPECT_TRUE(f.platform.exists("C:\\desktop\\other.lnk"));
    EXPECT_FALSE(f.platform.hasKey(Root::LocalMachine, kUninstallKey));
    EXPECT_TRUE(f.platform.hasKey(Root::LocalMachine, "Software\\brambleco"));  // the authorisation key stays
    std::vector<std::string> calls = {"DllUnregisterServer " + kInstalled + "\\Pixmoor.dll",
                                      "DllUnregisterServer " + kInstalled + "\\pixmoorc.cpl"};
    EXPECT_EQ(f.platform.calls, calls);
    EXPECT_EQ(f.texts(), std::vector<std::string>{"Pixmoor has been removed."});
    EXPECT_EQ(f.platform.boxes[0].caption, "brambleco");
    EXPECT_TRUE(f.platform.moves.empty());
}

TEST(Uninstall, OverwrittenValuesComeBackAndOthersStay) {
    InstallFixture f;
    f.platform.createKey(Root::LocalMachine, kUninstallKey + "\\user");
    RegValue old{kRegExpandSz, {'%', 'P', '%', 0}};
    f.platform.setValue(Root::LocalMachine, kUninstallKey, "DisplayName", old);
    f.platform.setValue(Root::LocalMachine, kUninstallKey, "Note", {kRegQword, {1, 2, 3, 4, 5, 6, 7, 8}});
    ASSERT_TRUE(f.install());
    installer::uninstall(f.context, kInstalled);
    EXPECT_EQ(f.platform.queryValue(Root::LocalMachine, kUninstallKey, "DisplayName"), old);
    EXPECT_TRUE(f.platform.queryValue(Root::LocalMachine, kUninstallKey, "Note"));
    EXPECT_FALSE(f.platform.queryValue(Root::LocalMachine, kUninstallKey, "UninstallString"));
    EXPECT_TRUE(f.platform.hasKey(Root::LocalMachine, kUninstallKey + "\\user"));
}

TEST(Uninstall, FilesInUseAndFilesAlreadyGone) {
    Installed inUse;
    inUse.platform.locked.insert("c:\\program files\\brambleco\\pixmoor\\pixmoor.dll");
    inUse.uninstall();
    EXPECT_EQ(inUse.platform.moves, (std::vector<std::pair<std::string, std::string>>{
                                        {kInstalled + "\\Pixmoor.dll", ""}, {kInstalled, ""}}));
    EXPECT_EQ(inUse.texts(), std::vector<std::string>{"A reboot of your compter is needed to complete the removal of Pixmoor."});

    Installed gone;
    gone.platform.deleteFile(kInstalled + "\\Glimpser.exe");
    gone.uninstall();
    EXPECT_TRUE(gone.platform.moves.empty());
    EXPECT_EQ(gone.texts(), std::vector<std::string>{"Pixmoor has been removed."});

    Installed refused;
    refused.platform.locked.insert("c:\\program files\\brambleco\\pixmoor\\pixmoor.dll");
    refused.platform.delayedMovesRefused = true;
    refused.uninstall();
    EXPECT_FALSE(refused.platform.exists("C:\\windows\\WININIT.INI"));
    EXPECT_EQ(refused.texts(), std::vector<std::string>{"These files can't be deleted, nor scheduled for deletion at "
                                                        "the next restart; they stay:\n" + kInstalled + "\\Pixmoor.dll"});
}

TEST(Uninstall, TheUserKeepsWhatIsTheirs) {
    Installed f;
    f.platform.addFile(kInstalled + "\\notes.txt", "mine");
    f.platform.addFile("C:\\Program Files\\brambleco\\Pixmoor.txt", "mine");
    // A list line outside the installation folder is never followed.
    f.platform.appendFile(kInstalled + "\\uninstall.dat", "C:\\windows\\Nestlow.dll\nC:\\\n\n");
    f.uninstall();
    EXPECT_TRUE(f.platform.exists(kInstalled + "\\notes.txt"));
    EXPECT_FALSE(f.platform.exists(kInstalled + "\\Pixmoor.dll"));
    EXPECT_TRUE(f.platform.exists("C:\\Program Files\\brambleco\\Pixmoor.txt"));
    EXPECT_TRUE(f.platform.exists("C:\\windows\\Nestlow.dll"));
}

TEST(Uninstall, ListsOfAnyLength) {
    InstallFixture f;
    f.files = {"Glimpser.exe", "install.dat"};
    for (int i = 0; i < 100; ++i) {
        std::string name = "file" + std::to_string(i) + ".txt";
        f.platform.addFile("C:\\setup\\" + name, "x");
        f.files.push_back(name);
    }
    ASSERT_TRUE(f.install());
    installer::uninstall(f.context, kInstalled);
    EXPECT_FALSE(f.platform.exists(kInstalled));
}

TEST(Uninstall, WhatStopsIt) {
    Installed noData;
    noData.platform.deleteFile(kInstalled + "\\install.dat");
    noData.uninstall();
    EXPECT_EQ(noData.texts(), std::vector<std::string>{"Couldn't read the installation data"});
    EXPECT_TRUE(noData.platform.exists(kInstalled + "\\Pixmoor.dll"));

    Installed noList;
    noList.platform.deleteFile(kInstalled + "\\uninstall.dat");
    noList.uninstall();
    EXPECT_EQ(noList.texts(), std::vector<std::string>{"Couldn't read the uninstall data"});
    EXPECT_TRUE(noList.platform.exists(kInstalled + "\\Pixmoor.dll"));

    Installed noFolder;
    noFolder.uninstall("C:\\nowhere");
    EXPECT_EQ(noFolder.texts(), std::vector<std::string>{"Couldn't read the installation data"});

    // A missing installed registry file: its message, everything else goes,
    // no final message.
    Installed noCopy;
    noCopy.platform.deleteFile(kInstalled + "\\install.reg");
    noCopy.uninstall();
    EXPECT_EQ(noCopy.texts(), std::vector<std::string>{"Can't open '" + kInstalled + "\\install.reg'"});
    EXPECT_FALSE(noCopy.platform.exists(kInstalled + "\\Pixmoor.dll"));
}

TEST(Uninstall, DesktopLinkOnlyForAFirstProgram) {
    InstallFixture f;
    f.files = {"Pixmoor.dll", "Glimpser.exe", "install.dat"};
    ASSERT_TRUE(f.install());
    f.platform.addFile("C:\\desktop\\Glimpser.lnk", "the user's");
    installer::uninstall(f.context, kInstalled);
    EXPECT_TRUE(f.platform.exists("C:\\desktop\\Glimpser.lnk"));
}

}  // namespace
}  // namespace installer
