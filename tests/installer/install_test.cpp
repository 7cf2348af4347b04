// The install procedure, step by step, against the in-memory platform.
#include <gtest/gtest.h>

#include <algorithm>

#include "install_fixture.h"
#include "installer/install.h"

namespace installer {
namespace {

using testing::InstallFixture;
using testing::kInstalled;

// The expected values all follow from the fixture. Lines one and two of install.dat, "brambleco"
// and "Pixmoor", become the two folder levels below the chosen folder, and the six names in
// f.files are worked through in that order, which fixes the order of the list and of the calls
// below.
TEST(Install, EveryStepOfASuccessfulRun) {
    InstallFixture f;
    ASSERT_TRUE(f.install());
    // The dialog is offered only the parent folder; the run appends "\brambleco\Pixmoor" itself,
    // which gives kInstalled.
    EXPECT_EQ(f.platform.folderOffered, "C:\\Program Files");
    EXPECT_TRUE(f.platform.agreementShown);
    // restore.reg and uninstall.dat have no counterpart in the source folder: the run itself
    // produces them.
    for (const char* name : {"Glimpser.exe", "Pixmoor.dll", "pixmoorc.cpl", "install.dat", "install.reg",
                             "restore.reg", "uninstall.dat"})
        EXPECT_TRUE(f.platform.hasFile(kInstalled + "\\" + name)) << name;
    // Nestlow.dll is in f.files like the others but goes to the Windows folder, and the list below
    // leaves it out. The uninstall command names it without a path, so rundll32 must be able to
    // find it outside the folder being removed.
    EXPECT_FALSE(f.platform.hasFile(kInstalled + "\\Nestlow.dll"));
    EXPECT_EQ(f.platform.file("C:\\windows\\Nestlow.dll"), "nestlow");
    // The files and links it wrote, in the order it wrote them.
    EXPECT_EQ(f.listed(), kInstalled + "\\Glimpser.exe\nlink=C:\\menu\\Pixmoor\\Glimpser.lnk\nlink=C:\\desktop\\Glimpser.lnk\n" +
                              kInstalled + "\\Pixmoor.dll\n" + kInstalled + "\\pixmoorc.cpl\n" + kInstalled +
                              "\\install.dat\n" + kInstalled + "\\install.reg\n" + kInstalled + "\\restore.reg\n" +
                              kInstalled + "\\uninstall.dat\n");
    // The whole vector is compared, so an extra call fails as well as a missing one. The shell is
    // told once, after both libraries have registered.
    std::vector<std::string> calls = {"DllRegisterServer " + kInstalled + "\\Pixmoor.dll",
                                      "DllRegisterServer " + kInstalled + "\\pixmoorc.cpl", "notify"};
    EXPECT_EQ(f.platform.calls, calls);
    EXPECT_EQ(f.platform.links.at("C:\\menu\\Pixmoor\\Glimpser.lnk"),
              std::make_pair(kInstalled + "\\Glimpser.exe", std::string("Pixmoor")));
    EXPECT_EQ(f.platform.links.at("C:\\desktop\\Glimpser.lnk").first, kInstalled + "\\Glimpser.exe");
    EXPECT_TRUE(f.platform.hasKey(Root::LocalMachine, "Software\\brambleco"));  // the authorisation key
    // The value comes from install.reg, so this also covers the import: the escaped quotes are
    // undone and <INSTALL_DIR> is replaced by the real folder.
    std::optional<RegValue> command = f.platform.queryValue(
        Root::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pixmoor", "UninstallString");
    ASSERT_TRUE(command);
    std::string text = "rundll32.exe Nestlow.dll,Uninstall \"" + kInstalled + "\"";
    // String data is stored with its terminating zero; end() - 1 drops it, so the comparison needs
    // data that is not empty.
    EXPECT_EQ(std::string(command->data.begin(), command->data.end() - 1), text);
    ASSERT_EQ(f.platform.boxes.size(), 1u);
    EXPECT_EQ(f.platform.boxes[0].text, "Pixmoor was succesfully installed.");
    EXPECT_EQ(f.platform.boxes[0].caption, "brambleco");
}

// The ways a run stops before anything is installed.
TEST(Install, StopsBeforeCopying) {
    // The lambdas convert to plain function pointers, so a new case must not capture anything. The
    // result is kept apart from the error because the two are independent: cancelling the folder
    // dialog installs nothing, shows no error and still returns true.
    struct Case {
        const char* what;
        void (*arrange)(InstallFixture&);
        bool result;
        const char* error;  // nullptr: no error box
    } cases[] = {
        {"no install.dat", [](InstallFixture& f) { f.platform.deleteFile("C:\\setup\\install.dat"); }, false,
         "Couldn't read the installation data"},
        {"install.dat of one line", [](InstallFixture& f) { f.platform.addFile("C:\\setup\\install.dat", "b\n"); },
         false, "Couldn't read the installation data"},
        {"too old", [](InstallFixture& f) { f.platform.os = {2, 5, 0}; }, false, "Windows XP or newer is required."},
        {"too old 9x",
         [](InstallFixture& f) {
             // The third line of install.dat is the lowest version for this family, the fourth for
             // the other one. Here 4.0 lies below 410, while in the case above 5.0 lies below the
             // fixture's 501. The minimum is raised because the fixture's 400 would not exclude
             // 4.0.
             f.platform.os = {1, 4, 0};
             f.platform.addFile("C:\\setup\\install.dat", "b\nP\n410\n");
         },
         false, "Windows 98 or newer is required."},
        {"not authorised", [](InstallFixture& f) { f.platform.machineKeysLocked = true; }, false,
         "User is not authorized to install software."},
        {"greeting cancelled",
         [](InstallFixture& f) {
             // The greeting box appears only when greet.txt exists, so the file is needed for the
             // queued Cancel to have a box to answer.
             f.platform.addFile("C:\\setup\\greet.txt", "Hello");
             f.platform.boxAnswers = {kIdCancel};
         },
         false, nullptr},
        {"no license", [](InstallFixture& f) { f.platform.deleteFile("C:\\setup\\license.txt"); }, false,
         "The license file is missing, the software can not be installed."},
        {"Don't Agree", [](InstallFixture& f) { f.platform.agreementAnswer = kIdOk; }, false, nullptr},
        {"Escape or close box", [](InstallFixture& f) { f.platform.agreementAnswer = kIdCancel; }, false, nullptr},
        {"folder dialog cancelled", [](InstallFixture& f) { f.platform.folderAnswer = kIdCancel; }, true, nullptr},
        {"folder not creatable",
         [](InstallFixture& f) {
             // The platform's sets of paths are keyed in lower case, while the error repeats the
             // folder as the user typed it. The locked level is the typed folder itself, but the
             // message names the full installation folder.
             f.platform.folderTyped = "C:\\Locked";
             f.platform.uncreatable.insert("c:\\locked");
         },
         false, "The installation folder 'C:\\Locked\\brambleco\\Pixmoor' can't be created."},
        {"no such drive", [](InstallFixture& f) { f.platform.folderTyped = "D:\\Apps"; }, false,
         "The installation folder 'D:\\Apps\\brambleco\\Pixmoor' can't be created."},
        {"relative folder", [](InstallFixture& f) { f.platform.folderTyped = "Apps"; }, false,
         "The installation folder 'Apps\\brambleco\\Pixmoor' can't be created."},
        {"empty folder", [](InstallFixture& f) { f.platform.folderTyped = "\\"; }, false,
         "The installation folder '\\brambleco\\Pixmoor' can't be created."},
        {"folder too long", [](InstallFixture& f) { f.platform.folderTyped = "C:\\" + std::string(230, 'a'); }, false,
         nullptr},
        {"uninstall list not writable",
         [](InstallFixture& f) { f.platform.locked.insert("c:\\program files\\brambleco\\pixmoor\\uninstall.dat"); },
         false, "The uninstall data 'C:\\Program Files\\brambleco\\Pixmoor\\uninstall.dat' can't be written."},
    };
    // Each case gets a platform of its own, so nothing arranged for one can leak into the next.
    for (const Case& c : cases) {
        InstallFixture f;
        // This has to come before arrange, which in some cases deletes or rewrites the same file.
        f.platform.addFile("C:\\setup\\install.dat", "brambleco\nPixmoor\n400\n501\n");
        c.arrange(f);
        EXPECT_EQ(f.install(), c.result) << c.what;
        // These three checks hold for each case, whatever the result: no library copied to either
        // place, nothing registered and the shell not notified.
        EXPECT_FALSE(f.platform.hasFile(kInstalled + "\\Pixmoor.dll")) << c.what;
        EXPECT_FALSE(f.platform.hasFile("C:\\windows\\Nestlow.dll")) << c.what;
        EXPECT_TRUE(f.platform.calls.empty()) << c.what;
        std::vector<std::string> errors = f.platform.errors();
        // This case has no error text in the table because the path is so long: 3 + 230 characters
        // typed and 18 for "\brambleco\Pixmoor" make 251. Only the start of the message is
        // compared, and the typed folder must not have been created before the refusal.
        if (std::string(c.what) == "folder too long") {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].find("The installation folder 'C:\\aaa"), 0u);
            EXPECT_FALSE(f.platform.exists("C:\\" + std::string(230, 'a')));
        } else if (c.error) {
            // Comparing the whole list also proves that the user sees one error box and not a
            // second one for the same failure.
            EXPECT_EQ(errors, std::vector<std::string>{c.error}) << c.what;
        } else {
            EXPECT_TRUE(errors.empty()) << c.what;
        }
    }
}

// An empty license.txt skips the agreement and the run goes on, whereas a missing one stops it
// with an error.
TEST(Install, GreetingAndEmptyLicense) {
    InstallFixture f;
    f.platform.addFile("C:\\setup\\greet.txt", std::string(300, 'g'));
    f.platform.addFile("C:\\setup\\license.txt", "");
    // The greeting is named among the files on purpose, to show that it is neither copied nor
    // listed even then.
    f.files.push_back("greet.txt");
    ASSERT_TRUE(f.install());
    // Of the 300 characters in the file only the first 256 are shown.
    EXPECT_EQ(f.platform.boxes[0].text, std::string(256, 'g'));
    EXPECT_EQ(f.platform.boxes[0].caption, "brambleco");
    EXPECT_EQ(f.platform.boxes[0].kind, Box::OkCancel);
    EXPECT_FALSE(f.platform.agreementShown);
    EXPECT_FALSE(f.platform.hasFile(kInstalled + "\\greet.txt"));
    EXPECT_EQ(f.listed().find("greet.txt"), std::string::npos);
}

TEST(Install, CreatesMissingParentsLevelByLevel) {
    InstallFixture f;
    // Neither C:\Apps nor C:\Apps\Test exists yet, and the trailing backslash must not end up
    // doubled in the installation folder.
    f.platform.folderTyped = "C:\\Apps\\Test\\";
    ASSERT_TRUE(f.install());
    EXPECT_TRUE(f.platform.hasFile("C:\\Apps\\Test\\brambleco\\Pixmoor\\Pixmoor.dll"));
    // C:\Apps exists by now, so a folder that is already there counts as success. A drive that
    // does not exist fails both alone and as a parent.
    EXPECT_TRUE(createFolderPath(f.platform, "C:\\Apps"));
    EXPECT_FALSE(createFolderPath(f.platform, "Q:"));
    EXPECT_FALSE(createFolderPath(f.platform, "Q:\\x"));
}

// A locked file does not fail the run. The new contents are written beside it under a name whose
// last letter becomes an underscore, and a delayed move puts them in place at the next restart.
TEST(Install, FileInUseIsReplacedAtRestart) {
    for (int answer : {kIdNo, kIdYes}) {
        InstallFixture f;
        // Records the library in uninstall.dat as belonging to an earlier installation, so the
        // locked file is the product's own and not a stranger's.
        f.earlierInstallation({"Pixmoor.dll"});
        f.platform.addFile(kInstalled + "\\Pixmoor.dll", "older");
        f.platform.locked.insert("c:\\program files\\brambleco\\pixmoor\\pixmoor.dll");
        f.platform.boxAnswers = {answer};
        ASSERT_TRUE(f.install());
        EXPECT_EQ(f.platform.file(kInstalled + "\\Pixmoor.dl_"), "pixmoor");
        std::vector<std::pair<std::string, std::string>> moves = {
            {kInstalled + "\\Pixmoor.dl_", kInstalled + "\\Pixmoor.dll"}};
        EXPECT_EQ(f.platform.moves, moves);
        // The restart question is the only box: it takes the place of the message about success.
        ASSERT_EQ(f.platform.boxes.size(), 1u);
        EXPECT_EQ(f.platform.boxes[0].kind, Box::YesNoQuestion);
        EXPECT_EQ(f.platform.boxes[0].caption, "Pixmoor");
        // Both sides are booleans, so one line covers both answers: with Yes the last call must be
        // the restart, with No it must not.
        EXPECT_EQ(f.platform.calls.back() == "restart", answer == kIdYes);
        // Told once, before any restart: the handlers are registered by then.
        const auto notify = std::find(f.platform.calls.begin(), f.platform.calls.end(), "notify");
        // Has to be an ASSERT, because the distance computed below is meaningless if nothing was
        // found.
        ASSERT_NE(notify, f.platform.calls.end());
        EXPECT_EQ(std::count(f.platform.calls.begin(), f.platform.calls.end(), "notify"), 1);
        EXPECT_GT(notify - f.platform.calls.begin(), 0);
    }
}

// No system of the NT family reads WININIT.INI: a refused delayed move is a failure that names the file.
TEST(Install, FileInUseWithoutDelayedMoves) {
    // Here the move at restart is refused as well, so the run must undo its part: the Pixmoor.dl_
    // copy is gone and the old library keeps its contents.
    InstallFixture f;
    f.earlierInstallation({"Pixmoor.dll"});
    f.platform.addFile(kInstalled + "\\Pixmoor.dll", "older");
    f.platform.locked.insert("c:\\program files\\brambleco\\pixmoor\\pixmoor.dll");
    f.platform.delayedMovesRefused = true;
    EXPECT_FALSE(f.install());
    EXPECT_EQ(f.platform.errors(), std::vector<std::string>{"'" + kInstalled +
                                                            "\\Pixmoor.dll' is in use and can't be replaced, not even at "
                                                            "the next restart: the file that was there stays."});
    EXPECT_FALSE(f.platform.exists("C:\\windows\\WININIT.INI"));
    EXPECT_FALSE(f.platform.exists(kInstalled + "\\Pixmoor.dl_"));
    EXPECT_EQ(f.platform.file(kInstalled + "\\Pixmoor.dll"), "older");
    // Offering a restart would be pointless, since no move is waiting for it.
    for (const auto& box : f.platform.boxes) EXPECT_EQ(box.text.find("restart is required"), std::string::npos);
}

// The lock is the same as in FileInUseIsReplacedAtRestart, but the versions of the new and the
// installed file are equal. Then no delayed move is tried: the copy ends with an error at this
// file.
TEST(Install, SameVersionInUseStopsTheCopy) {
    InstallFixture f;
    f.earlierInstallation({"Pixmoor.dll"});
    f.platform.addFile(kInstalled + "\\Pixmoor.dll", "same");
    f.platform.locked.insert("c:\\program files\\brambleco\\pixmoor\\pixmoor.dll");
    f.platform.versions["c:\\setup\\pixmoor.dll"] = 0x0002000000000006;
    f.platform.versions["c:\\program files\\brambleco\\pixmoor\\pixmoor.dll"] = 0x0002000000000006;
    EXPECT_FALSE(f.install());
    EXPECT_EQ(f.platform.errors(), std::vector<std::string>{"Error moving Pixmoor.dll"});
    EXPECT_FALSE(f.platform.hasFile(kInstalled + "\\pixmoorc.cpl"));  // the rest is not installed
    // Pixmoor.dll stays listed although its copy failed, and the entries for restore.reg and
    // uninstall.dat are still added, so an uninstall can clean up a partial installation. The
    // three files after Pixmoor.dll are absent because the run never reached them.
    EXPECT_EQ(f.listed(), kInstalled + "\\Glimpser.exe\nlink=C:\\menu\\Pixmoor\\Glimpser.lnk\nlink=C:\\desktop\\Glimpser.lnk\n" +
                              kInstalled + "\\Pixmoor.dll\n" + kInstalled + "\\restore.reg\n" + kInstalled +
                              "\\uninstall.dat\n");
}

// The second run stops at Pixmoor.dll, before pixmoorc.cpl, install.dat and install.reg. Those
// files are still on disk from the first run, so their entries must survive, or an uninstall would
// leave them behind.
TEST(Install, AFailedReinstallKeepsTheEarlierEntriesListed) {
    InstallFixture f;
    ASSERT_TRUE(f.install());
    std::string first = f.listed();
    f.platform.setCurrentFolder("C:\\setup");
    f.platform.locked.insert("c:\\program files\\brambleco\\pixmoor\\pixmoor.dll");
    // Any equal pair will do; equality with the locked file is what makes the second run stop.
    f.platform.versions["c:\\setup\\pixmoor.dll"] = 1;
    f.platform.versions["c:\\program files\\brambleco\\pixmoor\\pixmoor.dll"] = 1;
    EXPECT_FALSE(f.install());
    EXPECT_EQ(f.listed(), first);
}

TEST(Install, RegistrationFailuresAreNotSuccess) {
    InstallFixture f;
    f.platform.exportResults["c:\\program files\\brambleco\\pixmoor\\pixmoor.dll"] = long(0x80004005);
    EXPECT_FALSE(f.install());
    // The failing result is printed as an unsigned decimal, here 2147500037, and not as the
    // negative number that a signed 32-bit value would give.
    EXPECT_EQ(f.platform.errors(),
              std::vector<std::string>{"Unable to setup 'Pixmoor.dll'\nsystem message " + std::to_string(0x80004005u)});
    EXPECT_TRUE(f.platform.hasFile(kInstalled + "\\pixmoorc.cpl"));  // the installation goes on
    for (const auto& box : f.platform.boxes) EXPECT_NE(box.text, "Pixmoor was succesfully installed.");
    EXPECT_EQ(f.platform.calls.back(), "notify") << "what did register is told to the shell";

    // A program registers differently from a library: it is run with /register, its path quoted
    // because of the spaces. When that fails no box is shown, so the return value alone carries
    // the failure.
    InstallFixture g;
    g.platform.selfRegistering.insert("c:\\program files\\brambleco\\pixmoor\\glimpser.exe");
    g.platform.runSucceeds = false;
    EXPECT_FALSE(g.install());
    EXPECT_EQ(g.platform.calls[0], "run \"" + kInstalled + "\\Glimpser.exe\" /register");
    EXPECT_TRUE(g.platform.boxes.empty());
    EXPECT_TRUE(g.platform.hasFile(kInstalled + "\\uninstall.dat"));

    InstallFixture h;
    h.platform.withoutExports.insert("c:\\program files\\brambleco\\pixmoor\\pixmoorc.cpl");
    EXPECT_TRUE(h.install());  // a library without the export counts as registered
}

TEST(Install, MissingRegistryFileIsReported) {
    InstallFixture f;
    f.platform.deleteFile("C:\\setup\\install.reg");
    EXPECT_FALSE(f.install());
    // The message names the file in the source folder, not the installed copy.
    EXPECT_EQ(f.platform.errors(), std::vector<std::string>{"Can't open 'C:\\setup\\install.reg'"});
    EXPECT_NE(f.listed().find("install.reg"), std::string::npos);  // removal still finds everything
    EXPECT_TRUE(f.platform.hasFile(kInstalled + "\\Nestlow.dll") == false);
}

// The first entry decides on shortcuts for the whole run: with a library first, Glimpser.exe gets
// none although it is in the list. The entry "tools" is a folder and is copied with its
// subfolders, except for names that begin with a dot.
TEST(Install, ShortcutsFollowTheFirstEntry) {
    InstallFixture f;
    f.files = {"Pixmoor.dll", "Glimpser.exe", "tools", "help.html", "install.dat"};
    f.platform.addFile("C:\\setup\\help.html", "help");
    f.platform.addFile("C:\\setup\\tools\\a.txt", "a");
    f.platform.addFile("C:\\setup\\tools\\sub\\b.txt", "b");
    f.platform.addFile("C:\\setup\\tools\\.hidden", "h");
    ASSERT_TRUE(f.install());
    EXPECT_FALSE(f.platform.exists("C:\\menu\\Pixmoor"));  // a library first: no menu folder
    EXPECT_TRUE(f.platform.links.empty());
    EXPECT_EQ(f.platform.file(kInstalled + "\\tools\\sub\\b.txt"), "b");
    EXPECT_FALSE(f.platform.exists(kInstalled + "\\tools\\.hidden"));

    InstallFixture g;
    g.files = {"Glimpser.exe", "help.html"};
    g.platform.addFile("C:\\setup\\help.html", "help");
    // Without a common Programs folder the menu falls back to the user's own.
    g.platform.specialFolders.erase(SpecialFolder::CommonPrograms);
    g.platform.specialFolders[SpecialFolder::Programs] = "C:\\mine";
    g.platform.addFolder("C:\\mine");
    ASSERT_TRUE(g.install());
    EXPECT_EQ(g.platform.links.at("C:\\mine\\Pixmoor\\help.lnk").second, "Pixmoor help");
    EXPECT_TRUE(g.platform.links.count("C:\\desktop\\Glimpser.lnk"));
    // The three are Glimpser and help in the menu and Glimpser on the desktop; the help page gets
    // no desktop link.
    EXPECT_EQ(g.platform.links.size(), 3u);
}

}  // namespace
}  // namespace installer

namespace installer {
namespace {

using testing::InstallFixture;
using testing::kInstalled;

// Names from install.dat become folders: one that is not a single plain name is refused.
TEST(Install, NamesThatCannotBeFolders) {
    // Each name takes the place of the product line. Among them are names that would climb or add
    // a level, hold a control character or a colon, or end in a dot or space, which Windows
    // strips.
    const std::string names[] = {"..", ".", "a\\b", "a/b", "tab\there", "Pix:moor", "trailing.", "trailing ", ""};
    for (const std::string& name : names) {
        InstallFixture f;
        f.platform.addFile("C:\\setup\\install.dat", "brambleco\n" + name + "\n400\n501\n");
        EXPECT_FALSE(f.install()) << name;
        ASSERT_EQ(f.platform.errors().size(), 1u) << name;
        std::string error = f.platform.errors()[0];
        // Either refusal passes, since an unusable line may be rejected as a folder name or as
        // unreadable data.
        EXPECT_TRUE(error.find("can't be a folder name") != std::string::npos ||
                    error == "Couldn't read the installation data")
            << name << ": " << error;
        // The refusal comes before the agreement is shown and before even the first folder level
        // is created.
        EXPECT_FALSE(f.platform.agreementShown) << name;
        EXPECT_FALSE(f.platform.exists("C:\\Program Files\\brambleco")) << name;
    }
}

// A dialog that fails to open is kept apart from one the user cancels: cancelling is silent, and
// for the folder dialog even returns true, while a failure returns false with an error.
TEST(Install, DialogsThatCannotBeShown) {
    InstallFixture folder;
    folder.platform.folderAnswer = kDialogFailed;
    EXPECT_FALSE(folder.install());
    EXPECT_EQ(folder.platform.errors(), std::vector<std::string>{"The 'Installation Folder' dialog can't be shown."});

    InstallFixture agreement;
    agreement.platform.agreementAnswer = kDialogFailed;
    EXPECT_FALSE(agreement.install());
    EXPECT_EQ(agreement.platform.errors(), std::vector<std::string>{"The 'License Agreement' dialog can't be shown."});
}

// A folder outside any code page: the texts inside are UTF-8 throughout.
TEST(Install, AFolderWithCharactersOfAnyScript) {
    InstallFixture f;
    // The folder is given as UTF-8 bytes and exists beforehand, so only the two levels below it
    // have to be created.
    const std::string chosen = "C:\\\xe5\x86\x99\xe7\x9c\x9f \xce\xb5\xce\xb9\xce\xba\xcf\x8c\xce\xbd\xce\xb5\xcf\x82";
    f.platform.addFolder(chosen);
    f.platform.folderTyped = chosen;
    ASSERT_TRUE(f.install());
    const std::string folder = chosen + "\\brambleco\\Pixmoor";
    EXPECT_TRUE(f.platform.hasFile(folder + "\\Pixmoor.dll"));
    std::optional<RegValue> command = f.platform.queryValue(
        Root::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pixmoor", "UninstallString");
    ASSERT_TRUE(command);
    // The terminating zero can stay here, because find only looks for the folder inside the text.
    EXPECT_NE(std::string(command->data.begin(), command->data.end()).find(folder), std::string::npos);
    // The argument is quoted just as the registered command passes it. Removal works from the
    // paths in uninstall.dat, so the folder disappears only if they come back from the file byte
    // for byte.
    EXPECT_TRUE(installer::uninstall(f.context, "\"" + folder + "\""));
    EXPECT_FALSE(f.platform.exists(folder));
}

}  // namespace
}  // namespace installer
