// What an installation and its removal may touch: never what lies behind a
// link, never a file of the user's, never another installation's keys, and
// never a newer copy of the installer; what they cannot do is said.
#include <gtest/gtest.h>

#include "install_fixture.h"
#include "installer/install.h"
#include "installer/paths.h"
#include "installer/registry.h"
#include "installer/uninstall.h"

namespace installer {
namespace {

using testing::InstallFixture;
using testing::kInstalled;
using testing::MemoryPlatform;

const std::string kEntryKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pixmoor";
const std::string kPresets = kInstalled + "\\presets";

// The platform looks up versions by lower-case path, so tests must lower the keys they put in.
std::string lowerCase(std::string text) {
    for (char& c : text) c = char(tolower(static_cast<unsigned char>(c)));
    return text;
}

// The product with a folder entry "presets": a.preset, sub\b.preset.
struct WithPresets : InstallFixture {
    WithPresets() {
        files.insert(files.begin() + 1, "presets");
        platform.addFile("C:\\setup\\presets\\a.preset", "ours a");
        platform.addFile("C:\\setup\\presets\\sub\\b.preset", "ours b");
    }
    // Clearing the boxes makes lastText speak of the removal alone, not of the installation before
    // it. The current folder moves out to the root, so relative paths no longer start in the
    // installation folder.
    bool remove() {
        platform.boxes.clear();
        platform.setCurrentFolder("C:\\");
        return installer::uninstall(context, kInstalled);
    }
    std::string lastText() const { return platform.boxes.empty() ? "" : platform.boxes.back().text; }
};

TEST(FolderEntries, EveryFileAndCreatedFolderIsListed) {
    WithPresets f;
    ASSERT_TRUE(f.install());
    std::string list = f.listed();
    // Each entry is searched with its line end. Without it "folder=" + kPresets would also be
    // found inside the line of the folder sub, and a missing entry could pass.
    for (const std::string& line : {"folder=" + kPresets, kPresets + "\\a.preset", "folder=" + kPresets + "\\sub",
                                    kPresets + "\\sub\\b.preset"})
        EXPECT_NE(list.find(line + "\n"), std::string::npos) << line;
    // The folder has to be listed before the files in it.
    EXPECT_LT(list.find("folder=" + kPresets + "\n"), list.find(kPresets + "\\a.preset"));
    // A file the user adds later keeps the folder it lies in, which is named.
    f.platform.addFile(kPresets + "\\mine.preset", "the user's");
    // A folder that must stay does not make the removal a failure: it returns true and names the
    // folder in its closing message.
    EXPECT_TRUE(f.remove());
    EXPECT_EQ(f.platform.file(kPresets + "\\mine.preset"), "the user's");
    EXPECT_FALSE(f.platform.exists(kPresets + "\\a.preset"));
    EXPECT_FALSE(f.platform.exists(kPresets + "\\sub"));
    // Both levels are named, the inner one first: the user's file keeps presets, and presets in
    // turn keeps the installation folder. The folder sub held only product files, so it is gone.
    EXPECT_EQ(f.lastText(), "Pixmoor has been removed.\n\nThese folders stay, because they hold what the installation "
                            "did not make:\n" + kPresets + "\n" + kInstalled);
}

// A folder entry over a folder of the user's: existing files are asked about
// like top-level ones; the user's other files and the folder stay.
TEST(FolderEntries, OverAUsersFolder) {
    for (int answer : {kIdNo, kIdYes}) {
        WithPresets f;
        // Only a.preset collides. The product's b.preset lies in sub, so the user's b.preset
        // directly in presets raises no question, and the one scripted answer is enough.
        f.platform.addFile(kPresets + "\\a.preset", "the user's a");
        f.platform.addFile(kPresets + "\\b.preset", "the user's b");
        f.platform.boxAnswers = {answer};
        EXPECT_EQ(f.install(), answer == kIdYes) << answer;
        ASSERT_FALSE(f.platform.boxes.empty());
        EXPECT_EQ(f.platform.boxes[0].text,
                  "The folder already holds a file 'presets\\a.preset' that is not part of an earlier installation.\n"
                  "Yes keeps it beside, as 'a.preset.bak', and puts it back at the removal; No cancels the "
                  "installation.");
        if (answer == kIdNo) {
            // After a No the user's file is as it was and no product file has been copied.
            EXPECT_EQ(f.platform.file(kPresets + "\\a.preset"), "the user's a");
            EXPECT_FALSE(f.platform.exists(kInstalled + "\\Glimpser.exe"));
            continue;
        }
        EXPECT_EQ(f.platform.file(kPresets + "\\a.preset"), "ours a");
        EXPECT_EQ(f.platform.file(kPresets + "\\a.preset.bak"), "the user's a");
        // The folder was there before the installation, so it is not listed, and the removal below
        // leaves it with the user's files. The folder sub was made by the installation and goes.
        EXPECT_EQ(f.listed().find("folder=" + kPresets + "\n"), std::string::npos);  // not ours to remove
        EXPECT_TRUE(f.remove());
        // The backup has moved back to its old name, which is why the .bak file checked below no
        // longer exists.
        EXPECT_EQ(f.platform.file(kPresets + "\\a.preset"), "the user's a");
        EXPECT_EQ(f.platform.file(kPresets + "\\b.preset"), "the user's b");
        EXPECT_FALSE(f.platform.exists(kPresets + "\\a.preset.bak"));
        EXPECT_FALSE(f.platform.exists(kPresets + "\\sub"));
    }
}

// Skipped entries do not stop the installation: it succeeds, and the closing message lists them by
// their path relative to the source folder. Nothing from C:\elsewhere may reach the installation
// through the link.
TEST(FolderEntries, DotNamesAndSourceLinksAreNamed) {
    WithPresets f;
    f.platform.addFile("C:\\setup\\presets\\.hidden", "h");
    f.platform.addFile("C:\\elsewhere\\secret.txt", "not the product's");
    f.platform.addLink("C:\\setup\\presets\\outside", "C:\\elsewhere", true);
    ASSERT_TRUE(f.install());
    EXPECT_FALSE(f.platform.exists(kPresets + "\\.hidden"));
    EXPECT_FALSE(f.platform.exists(kPresets + "\\outside"));
    EXPECT_EQ(f.platform.boxes.back().text,
              "Pixmoor was succesfully installed.\n\nThese entries of the folders to install were not copied, because "
              "their names begin with a dot or they are links:\npresets\\.hidden\npresets\\outside");
}

// Links the user made: removal never enters one and never deletes what it
// leads to; the installation never writes through one.
TEST(Links, RemovalTakesTheLinkNeverWhatItLeadsTo) {
    // Each case changes a finished installation, then names the files that must survive and the
    // start of a line the closing message must hold. An empty line means nothing stays behind, so
    // the whole installation folder must go.
    struct Case {
        const char* what;
        void (*arrange)(MemoryPlatform&);
        std::vector<std::string> untouched;  // user files that must stay as they are
        std::string named;                   // a line of the closing message
    } cases[] = {
        {"a folder link inside a folder entry",
         [](MemoryPlatform& p) { p.addLink(kPresets + "\\photos", "C:\\Users\\me\\Photos", true); },
         {"C:\\Users\\me\\Photos\\one.jpg", "C:\\Users\\me\\Photos\\a.preset"}, kPresets},
        {"the folder entry relocated behind a link",
         [](MemoryPlatform& p) {
             p.addFile("C:\\Moved\\a.preset", "ours a, moved");
             p.addFile("C:\\Moved\\sub\\b.preset", "ours b, moved");
             // removeFolder refuses a folder that is not empty, so the files go first, then sub,
             // then presets. Only then is the name free for the link.
             for (const char* name : {"\\sub\\b.preset", "\\a.preset"}) p.deleteFile(kPresets + name);
             p.removeFolder(kPresets + "\\sub");
             p.removeFolder(kPresets);
             p.addLink(kPresets, "C:\\Moved", true);
         },
         {"C:\\Moved\\a.preset", "C:\\Moved\\sub\\b.preset", "C:\\Users\\me\\Photos\\one.jpg"}, kPresets + "\\a.preset"},
        {"a listed file replaced by a link",
         [](MemoryPlatform& p) {
             // The link takes the very path that the uninstall list names, so the removal comes
             // upon it as a listed file. It must delete the link and leave one.jpg alone.
             p.deleteFile(kPresets + "\\a.preset");
             p.addLink(kPresets + "\\a.preset", "C:\\Users\\me\\Photos\\one.jpg", false);
         },
         {"C:\\Users\\me\\Photos\\one.jpg"}, ""},
        {"the installation folder holds a link to the user's folder",
         [](MemoryPlatform& p) { p.addLink(kInstalled + "\\photos", "C:\\Users\\me\\Photos", true); },
         {"C:\\Users\\me\\Photos\\one.jpg"}, kInstalled},
    };
    for (const Case& c : cases) {
        WithPresets f;
        ASSERT_TRUE(f.install()) << c.what;
        f.platform.addFile("C:\\Users\\me\\Photos\\one.jpg", "mine");
        // Has the name of a product file on purpose: a removal that walked through the photos link
        // and went by names alone would delete it.
        f.platform.addFile("C:\\Users\\me\\Photos\\a.preset", "mine");
        c.arrange(f.platform);
        // Taken after arrange, because some of the watched files are only made there.
        std::map<std::string, std::string> before;
        for (const std::string& path : c.untouched) before[path] = f.platform.file(path);
        EXPECT_TRUE(f.remove()) << c.what;
        for (const std::string& path : c.untouched) {
            // file returns an empty string for a missing file, so comparing the texts alone would
            // not prove that the file is still there. hasFile is also false for a link.
            EXPECT_TRUE(f.platform.hasFile(path)) << c.what << ": " << path;
            EXPECT_EQ(f.platform.file(path), before[path]) << c.what << ": " << path;
        }
        EXPECT_FALSE(f.platform.exists(kInstalled + "\\Pixmoor.dll")) << c.what;
        if (c.named.empty()) {
            EXPECT_FALSE(f.platform.exists(kInstalled)) << c.what;  // the link itself went
            EXPECT_EQ(f.lastText(), "Pixmoor has been removed.") << c.what;
        } else {
            // The newline before the path asks for a line that begins with it, so a mention in the
            // middle of a sentence does not count.
            EXPECT_NE(f.lastText().find("\n" + c.named), std::string::npos) << c.what << ": " << f.lastText();
        }
    }
}

// Covers a link in place of a folder entry, of a folder below it, of a product file, and of the
// list the installer writes itself. The refusal has to come before the first copy, so that nothing
// is left half done.
TEST(Links, InstallationNeverWritesThroughOne) {
    for (const std::string& link : {kPresets, kPresets + "\\sub", kInstalled + "\\Pixmoor.dll",
                                    kInstalled + "\\uninstall.dat"}) {
        WithPresets f;
        f.platform.addFile("C:\\Users\\me\\Photos\\one.jpg", "mine");
        // A dot in the path marks a file here: Pixmoor.dll and uninstall.dat lead to one.jpg,
        // while presets and presets\sub lead to the folder Photos.
        bool folder = link.find('.') == std::string::npos || link == kPresets;
        f.platform.addLink(link, folder ? "C:\\Users\\me\\Photos" : "C:\\Users\\me\\Photos\\one.jpg", folder);
        EXPECT_FALSE(f.install()) << link;
        EXPECT_EQ(f.platform.errors(), std::vector<std::string>{"'" + link + "' is a link to another place: the "
                                                                "installation writes nothing through it. Remove the "
                                                                "link, or choose another folder."})
            << link;
        EXPECT_EQ(f.platform.file("C:\\Users\\me\\Photos\\one.jpg"), "mine") << link;
        // Only one.jpg may be in the folder; a second entry would mean that something was written
        // through the link.
        EXPECT_EQ(f.platform.listFolder("C:\\Users\\me\\Photos").size(), 1u) << link;
        EXPECT_FALSE(f.platform.exists(kInstalled + "\\Glimpser.exe")) << link;
        // calls logs library exports, programs, restarts and notifications, so an empty log shows
        // that none of these happened before the refusal.
        EXPECT_TRUE(f.platform.calls.empty()) << link;
    }
}

// install.reg, restore.reg and uninstall.dat of the user's are product
// files like any other: asked about, kept beside, put back.
TEST(UsersFiles, TheInstallersOwnNames) {
    const char* names[] = {"uninstall.dat", "install.reg", "restore.reg"};
    // Runs four times: -1 answers Yes to all three questions, and 0 to 2 answer No to the question
    // of that index.
    for (int refused = -1; refused < 3; ++refused) {
        InstallFixture f;
        for (const char* name : names) f.platform.addFile(kInstalled + "\\" + name, std::string("the user's ") + name);
        f.platform.boxAnswers = {kIdYes, kIdYes, kIdYes};
        if (refused >= 0) f.platform.boxAnswers[size_t(refused)] = kIdNo;
        EXPECT_EQ(f.install(), refused < 0) << refused;
        // The questions come in the order of names and end at the first No. With refused = 1 only
        // the boxes 0 and 1 are questions to check; with -1 all three are.
        for (int i = 0; i < 3 && i <= (refused < 0 ? 2 : refused); ++i)
            EXPECT_NE(f.platform.boxes[size_t(i)].text.find(std::string("a file '") + names[i] + "'"),
                      std::string::npos)
                << f.platform.boxes[size_t(i)].text;
        // A No to a later question must also leave the files whose questions were already answered
        // with Yes.
        if (refused >= 0) {
            for (const char* name : names)
                EXPECT_EQ(f.platform.file(kInstalled + "\\" + name), std::string("the user's ") + name) << refused;
            EXPECT_FALSE(f.platform.hasKey(Root::LocalMachine, kEntryKey));
            continue;
        }
        EXPECT_TRUE(f.platform.hasKey(Root::LocalMachine, kEntryKey));
        // By now the name belongs to the installation, so the user's text must not be in it.
        EXPECT_EQ(f.platform.file(kInstalled + "\\restore.reg").find("the user's"), std::string::npos);
        f.platform.setCurrentFolder("C:\\");
        f.platform.boxes.clear();
        EXPECT_TRUE(installer::uninstall(f.context, kInstalled));
        std::vector<std::string> left = f.platform.listFolder(kInstalled);
        std::sort(left.begin(), left.end());
        // The exact list matters: it shows that the three files are back, and that no backup and
        // no product file is left beside them.
        EXPECT_EQ(left, (std::vector<std::string>{"install.reg", "restore.reg", "uninstall.dat"}));
        for (const char* name : names)
            EXPECT_EQ(f.platform.file(kInstalled + "\\" + name), std::string("the user's ") + name);
        EXPECT_FALSE(f.platform.hasKey(Root::LocalMachine, kEntryKey));
    }
}

// A second installation elsewhere is refused; the one installation can be
// installed again where it is, and once removed, anywhere.
TEST(SecondInstallation, IsRefusedWithTheFirstNamed) {
    InstallFixture f;
    ASSERT_TRUE(f.install());
    f.platform.setCurrentFolder("C:\\setup");
    f.platform.addFolder("C:\\Other");
    // folderDialog hands this back as the user's choice, so the second run aims at another folder
    // than the first.
    f.platform.folderTyped = "C:\\Other";
    f.platform.boxes.clear();
    EXPECT_FALSE(f.install());
    EXPECT_EQ(f.platform.errors(), std::vector<std::string>{"Pixmoor is already installed in '" + kInstalled +
                                                            "'. Remove it there first, or install it into that "
                                                            "folder again."});
    // Refused before the product's folders are made below the chosen one.
    EXPECT_FALSE(f.platform.exists("C:\\Other\\brambleco"));
    EXPECT_TRUE(f.platform.hasFile(kInstalled + "\\Pixmoor.dll"));

    f.platform.setCurrentFolder("C:\\");
    ASSERT_TRUE(installer::uninstall(f.context, kInstalled));
    EXPECT_FALSE(f.platform.hasKey(Root::LocalMachine, "Software\\brambleco\\Pixmoor"));  // the record went too
    // Only the product's own key goes; the key above it stays.
    EXPECT_TRUE(f.platform.hasKey(Root::LocalMachine, "Software\\brambleco"));
    f.platform.setCurrentFolder("C:\\setup");
    EXPECT_TRUE(f.install());
    EXPECT_TRUE(f.platform.hasFile("C:\\Other\\brambleco\\Pixmoor\\Pixmoor.dll"));

    // A first folder deleted by hand holds no installation any more.
    InstallFixture g;
    ASSERT_TRUE(g.install());
    // Only the list is deleted. The registry keys and the other files of the first installation
    // are still there, so it is the missing list that lets the second installation through.
    g.platform.deleteFile(kInstalled + "\\uninstall.dat");
    g.platform.setCurrentFolder("C:\\setup");
    g.platform.addFolder("C:\\Other");
    g.platform.folderTyped = "C:\\Other";
    EXPECT_TRUE(g.install());
}

// A key this installation created, that another installation wrote into
// since, still belongs to the other: it stays and is named.
TEST(SecondInstallation, RemovalLeavesWhatAnotherStillOwns) {
    InstallFixture f;
    ASSERT_TRUE(f.install());
    // Stands in for a second installation that took over the entry: the key is one this
    // installation created, but its value now names another folder.
    f.platform.setValueText(Root::LocalMachine, kEntryKey, "UninstallString",
                            "rundll32.exe Nestlow.dll,Uninstall \"C:\\Other\\brambleco\\Pixmoor\"");
    f.platform.setCurrentFolder("C:\\");
    f.platform.boxes.clear();
    EXPECT_TRUE(installer::uninstall(f.context, kInstalled));
    EXPECT_TRUE(f.platform.hasKey(Root::LocalMachine, kEntryKey));
    // The key is named in the form a .reg file uses to delete it, and the removal still returns
    // true.
    EXPECT_NE(f.platform.boxes.back().text.find("[-HKEY_LOCAL_MACHINE\\" + kEntryKey + "]"), std::string::npos)
        << f.platform.boxes.back().text;
}

// The installer and the removal program in the Windows folder serve every
// product: a copy there is replaced only by a newer one.
TEST(WindowsFolderCopies, AreNeverDowngraded) {
    // The versions compare as plain numbers, so v99 is the newer of the two.
    const uint64_t v1016 = 0x0001000000010006, v99 = 0x0063000000000000;
    // Equal versions are not replaced. A copy without a version gives way to one that has a
    // version, and an offered file without a version never replaces one that has it.
    struct Case {
        std::optional<uint64_t> there, offered;
        bool replaced;
    } cases[] = {
        {v99, v1016, false}, {v1016, v1016, false}, {v1016, v99, true}, {std::nullopt, v1016, true}, {v1016, std::nullopt, false},
    };
    for (const char* name : {"Nestlow.dll", "NestlowUninstall.exe"}) {
        for (const Case& c : cases) {
            InstallFixture f;
            // Nestlow.dll is the running installer, whose path the platform already gives as
            // C:\setup\Nestlow.dll, so it needs only its content. The removal program has to be
            // listed among the files to be installed at all.
            if (std::string(name) != "Nestlow.dll") {
                f.files.push_back(name);
                f.platform.addFile(std::string("C:\\setup\\") + name, "offered");
            } else {
                f.platform.addFile("C:\\setup\\Nestlow.dll", "offered");
            }
            f.platform.addFile(std::string("C:\\windows\\") + name, "there");
            if (c.there) f.platform.versions[lowerCase(std::string("c:\\windows\\") + name)] = *c.there;
            if (c.offered) f.platform.versions[lowerCase(std::string("c:\\setup\\") + name)] = *c.offered;
            // Keeping the newer copy is not an error: the installation succeeds either way.
            ASSERT_TRUE(f.install()) << name;
            EXPECT_EQ(f.platform.file(std::string("C:\\windows\\") + name), c.replaced ? "offered" : "there") << name;
        }
    }
}

// A killed installation, at any change it makes, can be removed: nothing of
// it stays, and a new installation does not ask about its leftovers.
TEST(KilledInstallation, CanBeRemovedWhereverItStopped) {
    // A complete run first, to learn how many changes an installation makes. The counter may
    // already have moved while the fixture was set up, so start is taken off to get the
    // installation's own share.
    InstallFixture whole;
    const long start = whole.platform.changes;
    ASSERT_TRUE(whole.install());
    const long changes = whole.platform.changes - start;
    // Guards the loop below, which would prove nothing if hardly any change were counted.
    ASSERT_GT(changes, 10);
    for (long at = 0; at < changes; ++at) {
        InstallFixture f;
        // A fresh fixture begins at the same count, so start + at stops the installation at its
        // change number at, counted from 0. With start = 5 and at = 2 the changes 5 and 6 are made
        // and 7 is not.
        f.platform.killAt = start + at;
        EXPECT_THROW(f.install(), MemoryPlatform::Killed) << at;
        // Needed before the removal: the kill is thrown before the counter moves, so changes still
        // equals killAt and the very next change would throw again.
        f.platform.killAt = -1;
        f.platform.boxes.clear();
        f.platform.setCurrentFolder("C:\\");
        bool removed = installer::uninstall(f.context, kInstalled);
        std::vector<std::string> errors = f.platform.errors();
        if (!removed) {
            // Only a run killed before the installation data was in place
            // cannot be removed; it has done nothing else yet.
            EXPECT_EQ(errors, std::vector<std::string>{"Couldn't read the installation data"}) << at;
            EXPECT_FALSE(f.platform.exists(kInstalled + "\\install.dat")) << at;
            EXPECT_FALSE(f.platform.exists(kInstalled + "\\Glimpser.exe")) << at;
        } else {
            // errors[0] is only evaluated when the expectation fails, and then there is at least
            // one error.
            EXPECT_TRUE(errors.empty()) << at << ": " << errors[0];
            EXPECT_FALSE(f.platform.exists(kInstalled)) << at;
        }
        // These hold whether or not the removal could run: a kill too early for a removal must
        // have left no keys or shortcuts either.
        EXPECT_FALSE(f.platform.hasKey(Root::LocalMachine, kEntryKey)) << at;
        EXPECT_FALSE(f.platform.hasKey(Root::LocalMachine, "Software\\brambleco\\Pixmoor")) << at;
        EXPECT_FALSE(f.platform.exists("C:\\menu\\Pixmoor")) << at;
        EXPECT_FALSE(f.platform.exists("C:\\desktop\\Glimpser.lnk")) << at;

        // Installed again instead: its own leftovers are no question.
        InstallFixture g;
        g.platform.killAt = start + at;
        EXPECT_THROW(g.install(), MemoryPlatform::Killed) << at;
        g.platform.killAt = -1;
        g.platform.boxes.clear();
        g.platform.setCurrentFolder("C:\\setup");
        EXPECT_TRUE(g.install()) << at;
        // A question about a leftover file would add a box of its own, so a single box means that
        // nothing was asked. The closing message is checked below.
        ASSERT_EQ(g.platform.boxes.size(), 1u) << at << ": " << g.platform.boxes[0].text;
        EXPECT_EQ(g.platform.boxes[0].text, "Pixmoor was succesfully installed.") << at;
    }
}

// The list exists but is empty while the entry key says that the product is installed. The removal
// must not take this for nothing to do and report success; it returns false and leaves the files
// and the key.
TEST(KilledInstallation, AnEmptyListBesideAnEntryIsAFailure) {
    InstallFixture f;
    ASSERT_TRUE(f.install());
    f.platform.writeFile(kInstalled + "\\uninstall.dat", "");
    f.platform.setCurrentFolder("C:\\");
    f.platform.boxes.clear();
    EXPECT_FALSE(installer::uninstall(f.context, kInstalled));
    EXPECT_EQ(f.platform.errors(), std::vector<std::string>{"The uninstall data '" + kInstalled +
                                                            "\\uninstall.dat' lists nothing, yet Pixmoor is "
                                                            "installed: nothing has been removed."});
    EXPECT_TRUE(f.platform.hasFile(kInstalled + "\\Pixmoor.dll"));
    EXPECT_TRUE(f.platform.hasKey(Root::LocalMachine, kEntryKey));
}

// Failures of the libraries and programs removal calls are said, and the
// removal then claims no success; the files go all the same.
TEST(ReportedFailures, AtRemoval) {
    // Lower case, because exportResults, unloadable and selfRegistering are searched by the
    // resolved path.
    const std::string dll = "c:\\program files\\brambleco\\pixmoor\\pixmoor.dll";
    const std::string exe = "c:\\program files\\brambleco\\pixmoor\\glimpser.exe";
    struct Case {
        // arrange receives the paths of the library and of the program; it needs them as arguments
        // because a lambda without captures cannot reach the local variables, and only such a
        // lambda converts to a function pointer.
        const char* what;
        void (*arrange)(MemoryPlatform&, const std::string&, const std::string&);
        std::string error;
    } cases[] = {
        {"DllUnregisterServer fails",
         [](MemoryPlatform& p, const std::string& d, const std::string&) { p.exportResults[d] = long(0x80070005); },
         "Unable to remove the registration of 'Pixmoor.dll'\nsystem message " + std::to_string(0x80070005u)},
        {"the library does not load",
         [](MemoryPlatform& p, const std::string& d, const std::string&) { p.unloadable.insert(d); },
         "Unable to remove the registration of 'Pixmoor.dll'\nsystem message 193"},
        {"/unregister exits non-zero",
         [](MemoryPlatform& p, const std::string&, const std::string& e) {
             // Makes hasVersionString answer true for AppSelfRegister, so the removal runs the
             // program. It is set after the installation, which therefore did not run it.
             p.selfRegistering.insert(e);
             p.runExitCode = 4;
         },
         "Unable to remove the registration of 'Glimpser.exe'\nThe program ended with the exit code 4."},
        {"/unregister does not end",
         [](MemoryPlatform& p, const std::string&, const std::string& e) {
             p.selfRegistering.insert(e);
             p.runSucceeds = false;
         },
         "Unable to remove the registration of 'Glimpser.exe'\nThe program did not start, or did not end within a "
         "minute."},
    };
    for (const Case& c : cases) {
        InstallFixture f;
        ASSERT_TRUE(f.install()) << c.what;
        // Applied between the installation and the removal, so that only the removal meets the
        // failure.
        c.arrange(f.platform, dll, exe);
        f.platform.setCurrentFolder("C:\\");
        f.platform.boxes.clear();
        EXPECT_FALSE(installer::uninstall(f.context, kInstalled)) << c.what;
        EXPECT_EQ(f.platform.errors(), std::vector<std::string>{c.error}) << c.what;
        EXPECT_EQ(f.platform.boxes.size(), 1u) << c.what;  // no closing message
        // The failure is reported, yet the files and the folder are gone.
        EXPECT_FALSE(f.platform.exists(kInstalled)) << c.what;
    }
}

TEST(WholePaths, AFolderIsNamedOnlyAsAWholePath) {
    const std::string folder = "C:\\Program Files\\Brambleco\\Pixmoor";
    // A match ignores case and may be followed by a quote, a backslash, a zero byte or the end of
    // the text. "Pixmoor Pro" and "Pixmoor2" only share the beginning, "Pixmoo" is too short, and
    // behind "D:\Backup\" the same words are part of another path.
    struct Case {
        std::string text;
        bool names;
    } cases[] = {
        {folder, true},
        {"\"" + folder + "\" /x", true},
        {folder + "\\view.exe", true},
        {"c:\\program files\\brambleco\\PIXMOOR\\", true},
        {std::string("rundll32 Nestlow.dll,Uninstall ") + folder + std::string(1, '\0'), true},
        {"C:\\Program Files\\Brambleco\\Pixmoor Pro\\view.exe", false},
        {"C:\\Program Files\\Brambleco\\Pixmoor2", false},
        {"D:\\Backup\\C:\\Program Files\\Brambleco\\Pixmoor", false},
        {"C:\\Program Files\\Brambleco\\Pixmoo", false},
    };
    for (const Case& c : cases) EXPECT_EQ(namesFolder(c.text, folder), c.names) << c.text;
}

// Leftover keys of an earlier installation are recognised by the folder as
// a whole path: another product's key stays with its values.
TEST(WholePaths, AnotherProductsKeyIsNoLeftover) {
    // The first folder belongs to another product whose name merely begins the same; the second is
    // the installation folder itself, as an earlier installation would have left it.
    for (const char* location : {"C:\\Program Files\\brambleco\\Pixmoor Pro", "C:\\Program Files\\brambleco\\Pixmoor"}) {
        InstallFixture f;
        // The installation writes its own folder over the value that is already there, so the
        // removal has to decide between putting the old value back and deleting the key.
        f.platform.addFile("C:\\setup\\install.reg",
                           "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\brambleco\\Shared]\n"
                           "\"InstallLocation\"=\"<INSTALL_DIR>\"\n");
        f.platform.setValueText(Root::LocalMachine, "Software\\brambleco\\Shared", "InstallLocation", location);
        ASSERT_TRUE(f.install());
        f.platform.setCurrentFolder("C:\\");
        ASSERT_TRUE(installer::uninstall(f.context, kInstalled));
        // A value that named our folder is a leftover and its key goes. Any other value must be
        // back as it was before the installation.
        bool ours = std::string(location) == kInstalled;
        EXPECT_EQ(f.platform.hasKey(Root::LocalMachine, "Software\\brambleco\\Shared"), !ours) << location;
        if (!ours) {
            std::optional<RegValue> value =
                f.platform.queryValue(Root::LocalMachine, "Software\\brambleco\\Shared", "InstallLocation");
            ASSERT_TRUE(value);
            // The last byte is the terminating zero that setValueText appended, so it is left out
            // of the comparison.
            EXPECT_EQ(std::string(value->data.begin(), value->data.end() - 1), location);
        }
    }
}

}  // namespace
}  // namespace installer
