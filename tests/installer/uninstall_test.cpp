// Removal from the uninstall list, after an installation in memory.
#include <gtest/gtest.h>

#include <algorithm>

#include "install_fixture.h"
#include "installer/uninstall.h"

namespace installer {
namespace {

using testing::InstallFixture;
using testing::kInstalled;

// Installs into an in-memory platform, runs uninstall on the result, and checks what is gone, what
// stays, which message boxes were shown and whether the outcome counts as success. Removal is
// driven by files inside the installation folder: install.dat and uninstall.dat for the files and
// links, install.reg and restore.reg for the registry. Many tests therefore damage or extend one
// of these before calling uninstall. The fixtures install first and then clear the recorded boxes
// and calls, so that expectations cover the removal alone. Failures are set up through the
// platform, by locking files, refusing delayed moves or protecting keys and folders.
const std::string kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pixmoor";

struct Installed : InstallFixture {
    Installed() {
        EXPECT_TRUE(install());
        platform.boxes.clear();
        platform.calls.clear();
        platform.setCurrentFolder("C:\\");
    }
    // The default argument is quoted because the folder's path contains a space; other tests pass
    // it bare, and both forms must work. The installer:: prefix is required, since this member's
    // name hides the free function.
    void uninstall(const std::string& line = "\"" + kInstalled + "\"") { installer::uninstall(context, line); }
    // Returns the texts in the order shown. Comparing against a list of one also proves that no
    // second box appeared.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& box : platform.boxes) out.push_back(box.text);
        return out;
    }
};

TEST(Uninstall, RemovesEverythingItInstalled) {
    Installed f;
    // This link lies in the installation's own menu folder, so that folder has to stay for its
    // sake while Glimpser.lnk beside it goes.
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
    // The whole call list is compared, so the order counts: the libraries are unregistered one
    // after the other and the shell is notified once, at the end.
    std::vector<std::string> calls = {"DllUnregisterServer " + kInstalled + "\\Pixmoor.dll",
                                      "DllUnregisterServer " + kInstalled + "\\pixmoorc.cpl", "notify"};
    EXPECT_EQ(f.platform.calls, calls);
    EXPECT_EQ(f.texts(), std::vector<std::string>{"Pixmoor has been removed."});
    EXPECT_EQ(f.platform.boxes[0].caption, "brambleco");
    // No move was scheduled, so the files were really deleted now and no restart is needed.
    EXPECT_TRUE(f.platform.moves.empty());
}

// The 32-bit DLL lies in x86\ of the setup folder: installed there,
// registered and unregistered after the 64-bit one, its folder made and
// taken away again unless the user left something in it.
TEST(Uninstall, ALibraryInASubfolder) {
    for (bool usersFile : {false, true}) {
        InstallFixture f;
        // Inserting at index 2 places the 32-bit library behind the first two entries.
        // Registration follows the list, which is why its call is expected between Pixmoor.dll and
        // pixmoorc.cpl.
        f.files.insert(f.files.begin() + 2, "x86\\Pixmoor.dll");
        f.platform.addFile("C:\\setup\\x86\\Pixmoor.dll", "pixmoor32");
        ASSERT_TRUE(f.install());
        EXPECT_EQ(f.platform.file(kInstalled + "\\x86\\Pixmoor.dll"), "pixmoor32");
        EXPECT_EQ(f.platform.calls, (std::vector<std::string>{"DllRegisterServer " + kInstalled + "\\Pixmoor.dll",
                                                               "DllRegisterServer " + kInstalled + "\\x86\\Pixmoor.dll",
                                                               "DllRegisterServer " + kInstalled + "\\pixmoorc.cpl",
                                                               "notify"}));
        // The file is added after the installation, so it is on no list. It must keep both x86 and
        // the installation folder above it, while the library next to it still goes.
        if (usersFile) f.platform.addFile(kInstalled + "\\x86\\notes.txt", "mine");
        f.platform.calls.clear();
        f.platform.setCurrentFolder("C:\\");
        installer::uninstall(f.context, "\"" + kInstalled + "\"");
        EXPECT_EQ(f.platform.calls, (std::vector<std::string>{"DllUnregisterServer " + kInstalled + "\\Pixmoor.dll",
                                                               "DllUnregisterServer " + kInstalled + "\\x86\\Pixmoor.dll",
                                                               "DllUnregisterServer " + kInstalled + "\\pixmoorc.cpl",
                                                               "notify"}));
        EXPECT_FALSE(f.platform.exists(kInstalled + "\\x86\\Pixmoor.dll"));
        EXPECT_EQ(usersFile, f.platform.exists(kInstalled + "\\x86\\notes.txt"));
        // The folder survives exactly when the user's file does; in the other round x86 and then
        // its parent have to be empty and removed.
        EXPECT_EQ(usersFile, f.platform.exists(kInstalled));
    }
}

TEST(Uninstall, OverwrittenValuesComeBackAndOthersStay) {
    InstallFixture f;
    // Creating the subkey also creates the uninstall key itself, so the installation finds the key
    // already present and removal may not delete it.
    f.platform.createKey(Root::LocalMachine, kUninstallKey + "\\user");
    RegValue old{reg::kExpandSz, {'%', 'P', '%', 0}};
    f.platform.setValue(Root::LocalMachine, kUninstallKey, "DisplayName", old);
    f.platform.setValue(Root::LocalMachine, kUninstallKey, "Note", {reg::kQword, {1, 2, 3, 4, 5, 6, 7, 8}});
    ASSERT_TRUE(f.install());
    installer::uninstall(f.context, kInstalled);
    // The comparison covers type and bytes: an expandable string must not come back as a plain
    // one, nor with %P% expanded.
    EXPECT_EQ(f.platform.queryValue(Root::LocalMachine, kUninstallKey, "DisplayName"), old);
    EXPECT_TRUE(f.platform.queryValue(Root::LocalMachine, kUninstallKey, "Note"));
    // The installation added this value where none existed, so removal has to delete it singly,
    // without taking the key that holds it.
    EXPECT_FALSE(f.platform.queryValue(Root::LocalMachine, kUninstallKey, "UninstallString"));
    EXPECT_TRUE(f.platform.hasKey(Root::LocalMachine, kUninstallKey + "\\user"));
}

TEST(Uninstall, FilesInUseAndFilesAlreadyGone) {
    Installed inUse;
    inUse.platform.locked.insert("c:\\program files\\brambleco\\pixmoor\\pixmoor.dll");
    inUse.uninstall();
    // Each pair is a source and a target, and the empty target stands for deletion at the restart.
    // The file must be scheduled before its folder, because the folder can be deleted only when it
    // is empty. Files that were not locked are deleted at once and do not appear here.
    EXPECT_EQ(inUse.platform.moves, (std::vector<std::pair<std::string, std::string>>{
                                        {kInstalled + "\\Pixmoor.dll", ""}, {kInstalled, ""}}));
    EXPECT_EQ(inUse.texts(), std::vector<std::string>{"A reboot of your compter is needed to complete the removal of Pixmoor."});
    // The shell is told on the restart path too, once.
    EXPECT_EQ(std::count(inUse.platform.calls.begin(), inUse.platform.calls.end(), "notify"), 1);

    // A file that is already gone counts as removed: no restart is asked for and the usual final
    // message is shown.
    Installed gone;
    gone.platform.deleteFile(kInstalled + "\\Glimpser.exe");
    gone.uninstall();
    EXPECT_TRUE(gone.platform.moves.empty());
    EXPECT_EQ(gone.texts(), std::vector<std::string>{"Pixmoor has been removed."});

    Installed refused;
    refused.platform.locked.insert("c:\\program files\\brambleco\\pixmoor\\pixmoor.dll");
    // The file is locked and the system also refuses to schedule its deletion, so nothing is left
    // but to tell the user which file stays.
    refused.platform.delayedMovesRefused = true;
    refused.uninstall();
    // WININIT.INI is where Windows 9x keeps its list of moves for the next start. A refused move
    // must not be written there instead.
    EXPECT_FALSE(refused.platform.exists("C:\\windows\\WININIT.INI"));
    EXPECT_EQ(refused.texts(), std::vector<std::string>{"These files can't be deleted, nor scheduled for deletion at "
                                                        "the next restart; they stay:\n" + kInstalled + "\\Pixmoor.dll"});
}

TEST(Uninstall, TheUserKeepsWhatIsTheirs) {
    Installed f;
    f.platform.addFile(kInstalled + "\\notes.txt", "mine");
    // This path starts with the same characters as the installation folder but lies beside it, so
    // a test for "inside the folder" has to compare up to a backslash.
    f.platform.addFile("C:\\Program Files\\brambleco\\Pixmoor.txt", "mine");
    // A list line outside the installation folder is never followed.
    f.platform.appendFile(kInstalled + "\\uninstall.dat", "C:\\windows\\Nestlow.dll\nC:\\\n\n");
    // The list now ends with a file in the Windows folder, the root of the drive and an empty
    // line; none of them may be acted on, and the entries before them must still be removed.
    f.uninstall();
    EXPECT_TRUE(f.platform.exists(kInstalled + "\\notes.txt"));
    EXPECT_FALSE(f.platform.exists(kInstalled + "\\Pixmoor.dll"));
    EXPECT_TRUE(f.platform.exists("C:\\Program Files\\brambleco\\Pixmoor.txt"));
    EXPECT_TRUE(f.platform.exists("C:\\windows\\Nestlow.dll"));
}

// The list has 102 entries, the two fixed ones and a hundred generated ones, so a limit of a
// hundred or fewer would show. One file left behind would keep the folder in place and fail the
// last check.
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

// Both data files have to be read before the first deletion. If either cannot be, the removal
// stops with one message and Pixmoor.dll is still there.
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

    // A folder that does not exist is reported in the same way as one without install.dat, since
    // that is the first thing looked for in it.
    Installed noFolder;
    noFolder.uninstall("C:\\nowhere");
    EXPECT_EQ(noFolder.texts(), std::vector<std::string>{"Couldn't read the installation data"});

    // A missing installed registry file: its message, everything else goes,
    // no final message.
    Installed noCopy;
    // Unlike the two data files, a missing install.reg does not stop the removal. Only the
    // registry part fails, and the final message is withheld because the removal was not complete.
    noCopy.platform.deleteFile(kInstalled + "\\install.reg");
    noCopy.uninstall();
    EXPECT_EQ(noCopy.texts(), std::vector<std::string>{"Can't open '" + kInstalled + "\\install.reg'"});
    EXPECT_FALSE(noCopy.platform.exists(kInstalled + "\\Pixmoor.dll"));
}

// With a library as the first entry, the installation has no desktop link to its name. The
// Glimpser.lnk added afterwards is the user's, and removal must not delete it merely because
// Glimpser.exe is on the list.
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

namespace installer {
namespace {

// Unnamed namespaces in one source file are the same namespace, so this needs another name than
// kUninstallKey above, although the text is equal.
const std::string kOwnKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pixmoor";

// Like Installed, but with user files outside the folder that a wrongly followed list line would
// hit, and with a remove that passes on the result of uninstall. The tests use TEST rather than
// TEST_F, so each creates as many of these as it needs.
struct Removal : testing::InstallFixture {
    Removal() {
        platform.addFile("C:\\Users\\me\\Documents\\letter.txt", "mine");
        platform.addFile("C:\\Program Files\\brambleco\\Sibling\\data.txt", "mine");
        EXPECT_TRUE(install());
        platform.boxes.clear();
        platform.calls.clear();
        platform.setCurrentFolder("C:\\");
    }
    bool remove(const std::string& line = "\"" + testing::kInstalled + "\"") {
        return installer::uninstall(context, line);
    }
    // With no box shown this gives an empty text, so a comparison fails in the ordinary way
    // instead of reading the back of an empty list.
    std::string lastText() const { return platform.boxes.empty() ? "" : platform.boxes.back().text; }
};

// Lines that lead out of the folder, however they are spelt, are named and left alone.
TEST(Removal, LinesLeadingOutAreSkippedAndNamed) {
    const std::string in = testing::kInstalled;
    // Each tail is appended to the installation folder, so every line begins with the right path.
    // Three steps up from C:\Program Files\brambleco\Pixmoor reach C:\, and the first line
    // therefore ends at the user's letter. The second names the sibling folder, the third the
    // installation folder itself, and the fourth takes a detour back to the sibling's file. A
    // plain prefix comparison would accept all four.
    const char* outside[] = {
        "\\..\\..\\..\\Users\\me\\Documents\\letter.txt",
        "\\..\\Sibling",
        "\\.",
        "\\.\\..\\..\\brambleco\\Sibling\\data.txt",
    };
    for (const char* tail : outside) {
        Removal f;
        f.platform.appendFile(in + "\\uninstall.dat", in + tail + "\n");
        // A skipped line does not make the removal a failure: the rest goes, the result is true,
        // and the final message names what was left.
        EXPECT_TRUE(f.remove()) << tail;
        EXPECT_TRUE(f.platform.exists("C:\\Users\\me\\Documents\\letter.txt")) << tail;
        EXPECT_TRUE(f.platform.exists("C:\\Program Files\\brambleco\\Sibling\\data.txt")) << tail;
        EXPECT_FALSE(f.platform.exists(in)) << tail;
        // The message quotes the line as it stands in the list, not the path it resolves to, so it
        // can be found there again.
        EXPECT_EQ(f.lastText(), "Pixmoor has been removed.\n\nThese entries were left alone, because they lie "
                                "outside what the installation made:\n" + in + tail)
            << tail;
    }
    // Forward slashes and a link line that points elsewhere.
    Removal g;
    g.platform.appendFile(in + "\\uninstall.dat", "C:/Users/me/Documents/letter.txt\nlink=C:\\Users\\me\\Documents\\letter.txt\n");
    EXPECT_TRUE(g.remove());
    EXPECT_TRUE(g.platform.exists("C:\\Users\\me\\Documents\\letter.txt"));
    // A link entry is reported with its link= in front, again just as the list has it.
    EXPECT_NE(g.lastText().find("link=C:\\Users\\me\\Documents\\letter.txt"), std::string::npos);
}

TEST(Removal, AReinstallDropsLinesThatLeadOut) {
    Removal f;
    f.platform.appendFile(testing::kInstalled + "\\uninstall.dat", "C:\\Users\\me\\Documents\\letter.txt\n");
    // The fixture left the current folder at C:\, and the second installation has to run from the
    // setup folder again.
    f.platform.setCurrentFolder("C:\\setup");
    ASSERT_TRUE(f.install());
    // The foreign line was in the old list when the second installation ran, so its absence shows
    // that old lines are checked before they are carried over.
    EXPECT_EQ(f.listed().find("letter.txt"), std::string::npos);
}

// The folder argument however it is spelt names the same folder.
TEST(Removal, TheFolderSpeltAnyWay) {
    struct Case {
        const char* what;
        std::string argument;
        std::string current;
    } cases[] = {
        {"current folder", ".", testing::kInstalled},
        {"short name", "C:\\PROGRA~1\\brambleco\\Pixmoor", "C:\\"},
        {"forward slashes", "C:/Program Files/brambleco/Pixmoor/", "C:\\"},
        {"another case", "\"c:\\PROGRAM FILES\\BRAMBLECO\\pixmoor\"", "C:\\"},
        {"relative", "brambleco\\Pixmoor", "C:\\Program Files"},
    };
    for (const Case& c : cases) {
        Removal f;
        // The short name is entered in lower case although the argument spells it PROGRA~1, so the
        // lookup has to ignore case.
        f.platform.shortNames["c:\\progra~1"] = "C:\\Program Files";
        f.platform.setCurrentFolder(c.current);
        EXPECT_TRUE(f.remove(c.argument)) << c.what;
        EXPECT_FALSE(f.platform.exists(testing::kInstalled)) << c.what;
        // The registry entry is checked as well as the folder, because a spelling that finds the
        // files must also lead to the same keys.
        EXPECT_FALSE(f.platform.hasKey(Root::LocalMachine, kOwnKey)) << c.what;
        EXPECT_EQ(f.lastText(), "Pixmoor has been removed.") << c.what;
    }
}

// Without the rights, nothing happens and the box says so; the result is a failure.
TEST(Removal, WithoutAdministratorRights) {
    Removal f;
    f.platform.machineKeysLocked = true;
    f.platform.protectedFolders = {"c:\\program files", "c:\\windows", "c:\\menu"};
    EXPECT_FALSE(f.remove());
    EXPECT_EQ(f.platform.errors(), std::vector<std::string>{"User is not authorized to remove software: Pixmoor stays "
                                                            "installed. Run the removal as an administrator."});
    EXPECT_TRUE(f.platform.exists(testing::kInstalled + "\\Pixmoor.dll"));
    EXPECT_TRUE(f.platform.hasKey(Root::LocalMachine, kOwnKey));
    EXPECT_TRUE(f.platform.calls.empty());  // nothing unregistered either
}

TEST(Removal, FailuresAreNoSuccess) {
    // The registry reports a deletion it did not do.
    Removal sticky;
    // Since the deletion itself reports success, the failure shows only when the key is looked for
    // again afterwards.
    sticky.platform.stickyKeys.insert(testing::MemoryPlatform::keyId(Root::LocalMachine, kOwnKey));
    EXPECT_FALSE(sticky.remove());
    EXPECT_EQ(sticky.platform.errors(), std::vector<std::string>{"The registry key 'HKEY_LOCAL_MACHINE\\" + kOwnKey +
                                                                 "' can't be deleted."});
    // Every box is searched, not just the last, so a success message before or after the error is
    // caught too.
    for (const auto& box : sticky.platform.boxes) EXPECT_EQ(box.text.find("has been removed"), std::string::npos);

    // A value that cannot be written back: restore.reg is kept under another name.
    testing::InstallFixture f;
    f.platform.setValueText(Root::LocalMachine, kOwnKey, "DisplayName", "the one before");
    ASSERT_TRUE(f.install());
    // The key becomes read-only only after the installation; earlier, the installation itself
    // would have been refused. The old name is thus in the backup but cannot be written back.
    f.platform.readOnlyKeys.insert(testing::MemoryPlatform::keyId(Root::LocalMachine, kOwnKey));
    f.platform.boxes.clear();
    EXPECT_FALSE(installer::uninstall(f.context, testing::kInstalled));
    const std::string kept = testing::kInstalled + "\\restore-not-applied.reg";
    // The kept file holds the only remaining record of the old value, so it must survive although
    // the program files around it are deleted.
    EXPECT_NE(f.platform.file(kept).find("\"DisplayName\"=\"the one before\""), std::string::npos);
    EXPECT_EQ(f.platform.errors(), std::vector<std::string>{"Some of the values the installation changed can't be "
                                                            "written back; they are kept in '" + kept + "'."});
    EXPECT_FALSE(f.platform.exists(testing::kInstalled + "\\Pixmoor.dll"));
}

// restore.reg changes only the keys install.reg names.
TEST(Removal, TheBackupTouchesOnlyTheKeysOfTheInstallation) {
    Removal f;
    f.platform.setValueText(Root::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other",
                            "DisplayName", "Other");
    f.platform.setValueText(Root::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\a.exe", "",
                            "C:\\a.exe");
    f.platform.appendFile(testing::kInstalled + "\\restore.reg",
                          "\n[-HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other]\n"
                          "\n[-HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\n"
                          "\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\a.exe]\n"
                          "@=\"C:\\\\evil.exe\"\n");
    EXPECT_TRUE(f.remove());
    EXPECT_TRUE(f.platform.hasKey(Root::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other"));
    // The old path, with its terminating zero, shows that the added section did not write its own
    // value.
    EXPECT_EQ(f.platform.queryValue(Root::LocalMachine,
                                    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\a.exe", ""),
              (RegValue{reg::kSz, {'C', ':', '\\', 'a', '.', 'e', 'x', 'e', 0}}));
    EXPECT_FALSE(f.platform.hasKey(Root::LocalMachine, kOwnKey));
    // Skipped sections are named by their whole header line, including the minus sign that marks a
    // deletion.
    for (const char* line : {"[-HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other]",
                             "[-HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]",
                             "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\a.exe]"})
        EXPECT_NE(f.lastText().find(line), std::string::npos) << line;
    // What stays is named, so the folder keeps the backup no more.
    EXPECT_FALSE(f.platform.exists(testing::kInstalled));
}

// A file of the same name that no installation of ours wrote: asked about.
TEST(Removal, AUsersFileInTheFolder) {
    // Plays the same conflict through with both answers; the answer must be queued before install,
    // which asks at once.
    for (int answer : {kIdNo, kIdYes}) {
        testing::InstallFixture f;
        f.platform.addFile(testing::kInstalled + "\\Pixmoor.dll", "the user's");
        f.platform.boxAnswers = {answer};
        EXPECT_EQ(f.install(), answer == kIdYes);
        ASSERT_FALSE(f.platform.boxes.empty());
        EXPECT_EQ(f.platform.boxes[0].text,
                  "The folder already holds a file 'Pixmoor.dll' that is not part of an earlier installation.\n"
                  "Yes keeps it beside, as 'Pixmoor.dll.bak', and puts it back at the removal; No cancels the "
                  "installation.");
        // The question has to come before any change, so after No neither a copied file nor a
        // registration may be found.
        if (answer == kIdNo) {
            EXPECT_EQ(f.platform.file(testing::kInstalled + "\\Pixmoor.dll"), "the user's");
            EXPECT_FALSE(f.platform.exists(testing::kInstalled + "\\Glimpser.exe"));  // nothing changed
            EXPECT_TRUE(f.platform.calls.empty());
            continue;
        }
        EXPECT_EQ(f.platform.file(testing::kInstalled + "\\Pixmoor.dll.bak"), "the user's");
        EXPECT_EQ(f.platform.file(testing::kInstalled + "\\Pixmoor.dll"), "pixmoor");
        // A second installation finds it its own: no question.
        f.platform.boxes.clear();
        // The second installation now meets its own Pixmoor.dll and must recognise it. If it took
        // the file for the user's, Pixmoor.dll.bak would be overwritten with "pixmoor" and the
        // user's text lost.
        f.platform.setCurrentFolder("C:\\setup");
        ASSERT_TRUE(f.install());
        EXPECT_EQ(f.platform.boxes.size(), 1u);
        EXPECT_TRUE(installer::uninstall(f.context, testing::kInstalled));
        // Putting the file back is a rename, so the .bak must be gone as well. The user's file
        // also has to return after the installed one is deleted, since both use the same name.
        EXPECT_EQ(f.platform.file(testing::kInstalled + "\\Pixmoor.dll"), "the user's");
        EXPECT_FALSE(f.platform.exists(testing::kInstalled + "\\Pixmoor.dll.bak"));
        EXPECT_FALSE(f.platform.exists(testing::kInstalled + "\\Glimpser.exe"));
    }
}

TEST(Removal, WhatLaterInstallationsAndFirstEntriesLeave) {
    // Keys a later installation into the same folder adds go too.
    testing::InstallFixture f;
    ASSERT_TRUE(f.install());
    f.platform.setCurrentFolder("C:\\setup");
    // The second run names a key the first did not. The backup keeps its earlier records and has
    // to gain one for this key, or removal would not know that the key was created.
    f.platform.appendFile("C:\\setup\\install.reg", "\n[HKEY_LOCAL_MACHINE\\Software\\Later]\n\"v\"=\"1\"\n");
    ASSERT_TRUE(f.install());
    ASSERT_TRUE(f.platform.hasKey(Root::LocalMachine, "Software\\Later"));
    EXPECT_TRUE(installer::uninstall(f.context, testing::kInstalled));
    EXPECT_FALSE(f.platform.hasKey(Root::LocalMachine, "Software\\Later"));
    EXPECT_FALSE(f.platform.hasKey(Root::LocalMachine, kOwnKey));

    // A first entry that is not a program: its desktop link goes too.
    testing::InstallFixture g;
    // The desktop link takes its name from the first entry without the extension, so help.html
    // gives help.lnk.
    g.files = {"help.html", "Pixmoor.dll", "install.dat"};
    g.platform.addFile("C:\\setup\\help.html", "help");
    ASSERT_TRUE(g.install());
    ASSERT_TRUE(g.platform.exists("C:\\desktop\\help.lnk"));
    EXPECT_TRUE(installer::uninstall(g.context, testing::kInstalled));
    EXPECT_FALSE(g.platform.exists("C:\\desktop\\help.lnk"));
    EXPECT_FALSE(g.platform.exists("C:\\menu\\Pixmoor"));

    // The folder deleted by hand, then installed again: the entry can be removed.
    testing::InstallFixture h;
    // Deleting the files by hand leaves the registry keys behind. The next installation then finds
    // its own uninstall key already there, with no restore.reg to tell that it once created it.
    // Treating the key as somebody else's would leave the entry in the uninstall list for good.
    ASSERT_TRUE(h.install());
    for (const char* name : {"Glimpser.exe", "Pixmoor.dll", "pixmoorc.cpl", "install.dat", "install.reg",
                             "restore.reg", "uninstall.dat"})
        h.platform.deleteFile(testing::kInstalled + "\\" + name);
    h.platform.setCurrentFolder("C:\\setup");
    ASSERT_TRUE(h.install());
    EXPECT_TRUE(installer::uninstall(h.context, testing::kInstalled));
    EXPECT_FALSE(h.platform.hasKey(Root::LocalMachine, kOwnKey));
}

}  // namespace
}  // namespace installer
