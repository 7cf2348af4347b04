// Quiet installation and removal: the same procedures, answered without a
// window, ending in an exit code; and the setup and removal command lines.
#include <gtest/gtest.h>

#include <functional>

#include "install_fixture.h"
#include "installer/quiet.h"
#include "installer/switches.h"

namespace installer {
namespace {

using testing::addSourceFolder;
using testing::kInstalled;
using testing::MemoryPlatform;

// Runs quiet installation and removal against an in-memory platform and checks the exit code, the
// wording of the log and the state left behind. A Quiet fixture ties the scripted answers, the
// platform and the context together. A test changes the platform first, then installs, and removal
// follows on the same fixture because it works on what the installation left there. The table
// tests build a new fixture for each row. The last two tests need no platform: they feed command
// lines to the setup and removal parsers and compare the parsed fields.
const std::string kEntryKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pixmoor";

// Members are constructed in the order they are declared, and each builds on the one before:
// platform takes answers, context takes platform. Reordering them would hand a constructor an
// object that does not exist yet.
struct Quiet {
    QuietAnswers answers;
    QuietPlatform<MemoryPlatform> platform{answers};
    Context context{platform};
    // The names handed to the installation as its list of files. It is a plain member so that a
    // test can add an entry before calling install(), as the one with the presets folder does.
    std::vector<std::string> files = {"Glimpser.exe", "Pixmoor.dll", "pixmoorc.cpl", "install.dat",
                                      "install.reg", "Nestlow.dll"};

    // With no folder given the answers hold an empty one, and the log then shows C:\Program Files
    // as the installation folder. The source files are added here, before a test arranges
    // anything, so a test can delete or replace them afterwards.
    explicit Quiet(const std::string& folder = {}) : answers(folder) { addSourceFolder(platform); }
    unsigned long install() { return installQuietly(context, answers, files); }
    // Works on the same context as install(), so the first error is cleared or one left by the
    // installation could be taken for the removal's. The folder goes in with its quotes on, the
    // form in which parseRemovalLine hands it over.
    unsigned long uninstall() {
        platform.setCurrentFolder("C:\\");
        context.firstError = nullptr;
        return uninstallQuietly(context, answers, "\"" + kInstalled + "\"");
    }
    // Built anew from the transcript at each call, so it can be asked for after the installation
    // and again after the removal.
    std::string log() const { return logEntry("run", answers.transcript()); }
};

TEST(QuietInstall, AnswersAsAUserTakingTheDefaults) {
    Quiet q;
    // The text of this file has to turn up in the log, as the "  Hello" line looked for below.
    q.platform.addFile("C:\\setup\\greet.txt", "Hello");
    // A file of the user's where one of ours goes: kept beside, as with Yes.
    q.platform.addFile(kInstalled + "\\pixmoorc.cpl", "mine");
    EXPECT_EQ(q.install(), kExitDone);
    EXPECT_TRUE(q.platform.boxes.empty());  // no window at all
    EXPECT_FALSE(q.platform.agreementShown);
    EXPECT_EQ(q.platform.file(kInstalled + "\\pixmoorc.cpl.bak"), "mine");
    EXPECT_EQ(q.platform.file(kInstalled + "\\Glimpser.exe"), "glimpser");
    std::string log = q.log();
    // Each text is matched character for character, with its two-space indent and its line end, so
    // a change of wording in the procedures has to be made here too. The newline in front of "
    // Answered: Yes" makes sure that the answer stands on a line of its own.
    for (const char* said : {"  Hello\n", "  The license agreement is accepted.\n",
                             "  Installation folder: C:\\Program Files\n", "\n  Answered: Yes\n",
                             "  Pixmoor was succesfully installed.\n", "  Exit code 0: done.\n"})
        EXPECT_NE(log.find(said), std::string::npos) << said << " in\n" << log;

    // Removal, quietly, takes everything again and puts the user's file back.
    EXPECT_EQ(q.uninstall(), kExitDone);
    EXPECT_TRUE(q.platform.boxes.empty());
    EXPECT_FALSE(q.platform.hasFile(kInstalled + "\\Glimpser.exe"));
    // The backup goes back under its old name: pixmoorc.cpl holds "mine" again, not the installed
    // file's content.
    EXPECT_EQ(q.platform.file(kInstalled + "\\pixmoorc.cpl"), "mine");
    EXPECT_FALSE(q.platform.hasKey(Root::LocalMachine, kEntryKey));
    EXPECT_NE(q.log().find("  Pixmoor has been removed.\n"), std::string::npos);
}

// The maker and product folders are added below the chosen one: D:\Apps gives
// D:\Apps\brambleco\Pixmoor. The command written to the registry has to name that full folder, not
// the one chosen.
TEST(QuietInstall, TheChosenFolderAndTheWindowsFolderInTheEntry) {
    Quiet q("D:\\Apps");
    q.platform.addFolder("D:\\Apps");
    // Two layers of escaping lie on top of each other here, that of C++ and that of the registry
    // file. The file itself holds \"<WINDOWS_DIR>\\NestlowUninstall.exe\" inside the value's
    // quotes, and reading it leaves "C:\windows\NestlowUninstall.exe" with single backslashes and
    // plain quotes.
    q.platform.addFile("C:\\setup\\install.reg",
                       "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\" + kEntryKey + "]\n"
                       "\"QuietUninstallString\"=\"\\\"<WINDOWS_DIR>\\\\NestlowUninstall.exe\\\" /quiet "
                       "\\\"<INSTALL_DIR>\\\"\"\n");
    EXPECT_EQ(q.install(), kExitDone);
    EXPECT_TRUE(q.platform.hasFile("D:\\Apps\\brambleco\\Pixmoor\\Pixmoor.dll"));
    std::optional<RegValue> command = q.platform.queryValue(Root::LocalMachine, kEntryKey, "QuietUninstallString");
    ASSERT_TRUE(command);
    // The stored string ends in a zero byte, which is left out so that the rest compares equal to
    // the plain text.
    EXPECT_EQ(std::string(command->data.begin(), command->data.end() - 1),
              "\"C:\\windows\\NestlowUninstall.exe\" /quiet \"D:\\Apps\\brambleco\\Pixmoor\"");
}

// Every way the install stops has its exit code, and the log says why.
TEST(QuietInstall, ExitCodes) {
    // Lower case, unlike the paths given to addFile: the rows fill locked, versions and
    // exportResults with paths in this form. The lambdas that use it capture it by reference, so
    // it has to outlive the table.
    const std::string dll = "c:\\program files\\brambleco\\pixmoor\\pixmoor.dll";
    // One way for the installation to end: arrange changes the platform before the run, code is
    // the exit code expected, and logged is a piece of text that has to occur somewhere in the
    // log.
    struct Case {
        const char* what;
        std::function<void(MemoryPlatform&)> arrange;
        unsigned long code;
        const char* logged;
    } cases[] = {
        {"a file in use, the same version", [&](MemoryPlatform& p) {
             p.addFile(kInstalled + "\\Pixmoor.dll", "loaded");
             // The list names itself and the DLL, which marks the DLL as belonging to an earlier
             // installation. A file not on such a list counts as the user's and is kept as a .bak,
             // as in the first test.
             p.addFile(kInstalled + "\\uninstall.dat", kInstalled + "\\uninstall.dat\n" + kInstalled + "\\Pixmoor.dll\n");
             p.locked.insert(dll);
             // Both copies get the same version, so the installed one is no reason to refuse. The
             // lock alone stands in the way, and the replacement waits for a restart.
             p.versions["c:\\setup\\pixmoor.dll"] = p.versions[dll] = 0x0002000000000006;
         }, kExitRestartNeeded, "Do you want to restart the system now?\n  Answered: No"},
        {"a newer one in use", [&](MemoryPlatform& p) {
             p.addFile(kInstalled + "\\Pixmoor.dll", "loaded");
             p.addFile(kInstalled + "\\uninstall.dat", kInstalled + "\\uninstall.dat\n" + kInstalled + "\\Pixmoor.dll\n");
             p.locked.insert(dll);
             // The setup brings version 1 while version 2 is installed and locked. This time the
             // move is an error, not something left for the restart.
             p.versions["c:\\setup\\pixmoor.dll"] = 1;
             p.versions[dll] = 2;
         }, 1603, "Error: Error moving Pixmoor.dll"},
        {"in use, no delayed moves", [&](MemoryPlatform& p) {
             p.addFile(kInstalled + "\\Pixmoor.dll", "loaded");
             p.addFile(kInstalled + "\\uninstall.dat", kInstalled + "\\uninstall.dat\n" + kInstalled + "\\Pixmoor.dll\n");
             p.locked.insert(dll);
             // The same locked DLL, but with the way out through the next restart closed as well,
             // so the run ends in 32 instead of kExitRestartNeeded.
             p.delayedMovesRefused = true;
         }, 32, "can't be replaced, not even at the next restart"},
        {"no install.dat", [](MemoryPlatform& p) { p.deleteFile("C:\\setup\\install.dat"); }, 1610,
         "Error: Couldn't read the installation data"},
        {"a maker that is no folder name", [](MemoryPlatform& p) { p.addFile("C:\\setup\\install.dat", "a/b\nP\n"); },
         1620, "can't be a folder name"},
        {"too old", [](MemoryPlatform& p) { p.os = {2, 5, 0}; }, 1150, "Windows XP or newer is required."},
        {"not authorised", [](MemoryPlatform& p) { p.machineKeysLocked = true; }, 5,
         "User is not authorized to install software."},
        {"no license", [](MemoryPlatform& p) { p.deleteFile("C:\\setup\\license.txt"); }, 1612,
         "The license file is missing"},
        {"folder not creatable", [](MemoryPlatform& p) { p.uncreatable.insert("c:\\program files\\brambleco"); }, 82,
         "The installation folder 'C:\\Program Files\\brambleco\\Pixmoor' can't be created."},
        {"folder too long", [](MemoryPlatform& p) { p.addFile("C:\\setup\\install.dat", std::string(250, 'b') + "\nP\n"); },
         206, "is too long"},
        {"a backup in the way", [](MemoryPlatform& p) {
             // The user's file would be kept as pixmoorc.cpl.bak, but that name is already taken
             // by an older file, so the installation stops with 183.
             p.addFile(kInstalled + "\\pixmoorc.cpl", "mine");
             p.addFile(kInstalled + "\\pixmoorc.cpl.bak", "older");
         }, 183, "can't be kept beside"},
        {"registration fails", [&](MemoryPlatform& p) { p.exportResults[dll] = long(0x80004005); }, 1114,
         "Unable to setup 'Pixmoor.dll'"},
        {"no registry file", [](MemoryPlatform& p) { p.deleteFile("C:\\setup\\install.reg"); }, 110,
         "Can't open 'C:\\setup\\install.reg'"},
        {"entry key not writable", [](MemoryPlatform& p) {
             // The key is there but refuses writing. keyId gives the form in which the platform's
             // sets of keys hold their entries, so a bare path would not do.
             p.readOnlyKeys.insert(MemoryPlatform::keyId(Root::LocalMachine, kEntryKey));
             p.createKey(Root::LocalMachine, kEntryKey);
         }, 1013, "Uninstall\\Pixmoor' can't be created."},
        {"uninstall list not writable", [](MemoryPlatform& p) {
             p.locked.insert("c:\\program files\\brambleco\\pixmoor\\uninstall.dat");
         }, 29, "The uninstall data"},
        {"backup not writable", [](MemoryPlatform& p) { p.addFolder(kInstalled + "\\restore.reg"); }, 29,
         "Can't write"},
        {"installed in another folder", [](MemoryPlatform& p) {
             // An earlier installation is made up of three parts here: its uninstall list, the
             // product's key, and the InstallFolder value pointing to C:\Other. The run aims at
             // the default folder, and the two differ.
             p.addFile("C:\\Other\\uninstall.dat", "C:\\Other\\uninstall.dat\n");
             p.createKey(Root::LocalMachine, "Software\\brambleco\\Pixmoor");
             p.setValueText(Root::LocalMachine, "Software\\brambleco\\Pixmoor", "InstallFolder", "C:\\Other");
         }, 1638, "Pixmoor is already installed in 'C:\\Other'"},
        {"a self-registering program that does not run", [](MemoryPlatform& p) {
             // Shares code 1114 with the DLL whose registration fails, so only the logged text
             // tells the two apart.
             p.selfRegistering.insert("c:\\program files\\brambleco\\pixmoor\\glimpser.exe");
             p.runSucceeds = false;
         }, 1114, "Unable to setup 'Glimpser.exe'\n  The program did not start"},
    };
    for (const Case& c : cases) {
        // A new fixture for each row, so locks, versions and files arranged for one cannot change
        // the result of the next.
        Quiet q;
        c.arrange(q.platform);
        EXPECT_EQ(q.install(), c.code) << c.what << "\n" << q.log();
        EXPECT_NE(q.log().find(c.logged), std::string::npos) << c.what << "\n" << q.log();
        EXPECT_TRUE(q.platform.boxes.empty()) << c.what;
        // The rows that need a restart only report it through the exit code; the question is
        // answered No, and the platform must not have been told to restart.
        for (const std::string& call : q.platform.calls) EXPECT_NE(call, "restart") << c.what;
    }
}

// A restart question carrying the note of entries not copied is still the
// restart question.
TEST(QuietInstall, ARestartWithEntriesNotCopied) {
    const std::string dll = "c:\\program files\\brambleco\\pixmoor\\pixmoor.dll";
    Quiet q;
    q.platform.addFile(kInstalled + "\\Pixmoor.dll", "loaded");
    q.platform.addFile(kInstalled + "\\uninstall.dat", kInstalled + "\\uninstall.dat\n" + kInstalled + "\\Pixmoor.dll\n");
    q.platform.locked.insert(dll);
    q.platform.versions["c:\\setup\\pixmoor.dll"] = q.platform.versions[dll] = 0x0002000000000006;
    q.platform.addFolder("C:\\setup\\presets");
    // The only file in presets, and the one that brings up the note looked for below. The folder
    // also has to be added to the list of files, or the installation would not be asked to copy
    // it.
    q.platform.addFile("C:\\setup\\presets\\.hidden", "h");
    q.files.push_back("presets");
    EXPECT_EQ(q.install(), kExitRestartNeeded) << q.log();
    EXPECT_NE(q.log().find("were not copied"), std::string::npos) << q.log();
    EXPECT_TRUE(q.platform.boxes.empty());
}

// Each row installs first and removes afterwards, so a fault can be arranged on either side of the
// installation: before sets up what it finds, arrange what the removal finds.
TEST(QuietUninstall, ExitCodes) {
    const std::string dll = "c:\\program files\\brambleco\\pixmoor\\pixmoor.dll";
    struct Case {
        const char* what;
        std::function<void(MemoryPlatform&)> arrange;  // after the installation
        unsigned long code;
        const char* logged;
        std::function<void(MemoryPlatform&)> before = nullptr;  // before it
    } cases[] = {
        {"removed", [](MemoryPlatform&) {}, kExitDone, "Pixmoor has been removed."},
        {"a file in use", [&](MemoryPlatform& p) { p.locked.insert(dll); }, kExitRestartNeeded,
         "A reboot of your compter is needed to complete the removal of Pixmoor."},
        {"in use, no delayed moves", [&](MemoryPlatform& p) {
             // The lock comes after the installation, which could therefore still write the DLL.
             // Now it can be neither deleted at once nor left for the restart; with the lock
             // alone, the row above ends in kExitRestartNeeded.
             p.locked.insert(dll);
             p.delayedMovesRefused = true;
         }, 32, "nor scheduled for deletion"},
        {"no uninstall list", [](MemoryPlatform& p) { p.deleteFile(kInstalled + "\\uninstall.dat"); }, 1605,
         "Couldn't read the uninstall data"},
        {"no install.dat", [](MemoryPlatform& p) { p.deleteFile(kInstalled + "\\install.dat"); }, 1610,
         "Couldn't read the installation data"},
        {"not authorised", [](MemoryPlatform& p) { p.machineKeysLocked = true; }, 5,
         "User is not authorized to remove software"},
        {"an entry key that stays", [](MemoryPlatform& p) {
             p.stickyKeys.insert(MemoryPlatform::keyId(Root::LocalMachine, kEntryKey));
         }, 1013, "can't be deleted"},
        {"a value that can't be written back", [](MemoryPlatform& p) {
             // The key turns read-only only after the installation has overwritten the earlier
             // DisplayName, so the removal has a value to restore and fails in doing so.
             p.readOnlyKeys.insert(MemoryPlatform::keyId(Root::LocalMachine, kEntryKey));
         }, 1013, "can't be written back",
         // An entry of that name was there before: its value is overwritten, to be restored.
         [](MemoryPlatform& p) { p.setValueText(Root::LocalMachine, kEntryKey, "DisplayName", "earlier"); }},
    };
    for (const Case& c : cases) {
        Quiet q;
        // Most rows leave this function empty, and calling an empty std::function throws.
        if (c.before) c.before(q.platform);
        // A failed installation ends the whole test here, since the removal checks would mean
        // nothing without it. The checks further down let the remaining rows run.
        ASSERT_EQ(q.install(), kExitDone) << c.what;
        c.arrange(q.platform);
        EXPECT_EQ(q.uninstall(), c.code) << c.what << "\n" << q.log();
        EXPECT_NE(q.log().find(c.logged), std::string::npos) << c.what << "\n" << q.log();
        EXPECT_TRUE(q.platform.boxes.empty()) << c.what;
    }
}

// Each error of the procedures has its own row, and an unknown text the
// general failure.
TEST(QuietInstall, TheTableNamesEveryErrorOnce) {
    // Each row is compared only with those after it, so every pair is looked at once and no row
    // meets itself. Texts must differ, but codes may repeat: 1114 serves two errors in the tests
    // above.
    for (size_t i = 0; i < exitCodeTable().size(); ++i) {
        const ExitCodeRow& row = exitCodeTable()[i];
        // These two codes stand for runs that did their work, so a caller could not tell an error
        // from them.
        EXPECT_NE(row.code, kExitDone);
        EXPECT_NE(row.code, kExitRestartNeeded);
        for (size_t j = i + 1; j < exitCodeTable().size(); ++j) EXPECT_STRNE(row.format, exitCodeTable()[j].format);
    }
    // The copy has another address than the table's literal, so finding 1603 proves that the
    // lookup compares characters and not pointers. It is given the format with its %s, not the
    // finished message.
    std::string copy = "Error moving %s";  // the same text elsewhere in memory
    EXPECT_EQ(exitCodeOf(copy.c_str()), 1603u);
    EXPECT_EQ(exitCodeOf("Something new"), kExitFailed);
}

TEST(Switches, SetupLine) {
    // A refused line still keeps what was read before the mistake: "/quiet /dir a /dir b" gives
    // quiet, folder "a" and an error. The tests therefore check all fields in every row.
    struct Case {
        const char* line;
        bool quiet, help;
        const char* folder;  // nullptr: none
        bool refused;
    } cases[] = {
        {"", false, false, nullptr, false},
        {"  /quiet ", true, false, nullptr, false},
        {"/QUIET /dir \"C:\\My Apps\"", true, false, "C:\\My Apps", false},
        {"-quiet -Dir D:\\x", true, false, "D:\\x", false},
        {"/dir \"C:\\a b\"\t/quiet", true, false, "C:\\a b", false},
        {"/?", false, true, nullptr, false},
        {"/quiet /dir", true, false, nullptr, true},
        {"/quiet /dir \"\"", true, false, nullptr, true},
        {"/quiet /dir a /dir b", true, false, "a", true},
        {"/dir C:\\x", false, false, "C:\\x", true},  // the dialog asks for it
        {"/silent", false, false, nullptr, true},
        {"\"/quiet\"", false, false, nullptr, true},  // quoted: a word, not a switch
        {"/", false, false, nullptr, true},
    };
    for (const Case& c : cases) {
        SetupSwitches s = parseSetupLine(c.line);
        EXPECT_EQ(s.quiet, c.quiet) << c.line;
        EXPECT_EQ(s.help, c.help) << c.line;
        EXPECT_EQ(!s.error.empty(), c.refused) << c.line << ": " << s.error;
        // A missing folder becomes "(none)", so the check fails with a readable text instead of
        // throwing.
        if (c.folder) EXPECT_EQ(s.folder.value_or("(none)"), c.folder) << c.line;
        else EXPECT_FALSE(s.folder) << c.line;
    }
}

// Only a whole word /quiet at the start is taken off, in either case and with a slash or a dash.
// The rest comes back as it stood, quotes included, so "/quietly C:\P" stays whole and counts as
// the folder.
TEST(Switches, RemovalLine) {
    struct Case {
        const char* line;
        bool quiet;
        const char* folder;
    } cases[] = {
        {"\"C:\\Program Files\\B\\P\"", false, "\"C:\\Program Files\\B\\P\""},
        {"/quiet \"C:\\Program Files\\B\\P\"", true, "\"C:\\Program Files\\B\\P\""},
        {" -Quiet\tC:\\P", true, "C:\\P"},
        {"/quietly C:\\P", false, "/quietly C:\\P"},
        {"/quiet", true, ""},
        {"C:\\quiet", false, "C:\\quiet"},
    };
    for (const Case& c : cases) {
        RemovalSwitches s = parseRemovalLine(c.line);
        EXPECT_EQ(s.quiet, c.quiet) << c.line;
        EXPECT_EQ(s.folderLine, c.folder) << c.line;
    }
}

}  // namespace
}  // namespace installer
