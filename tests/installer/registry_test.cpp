// Registry files applied to the in-memory registry: the placeholder, the
// per-user rules, the backup, and removal putting everything back.
#include <gtest/gtest.h>

#include "installer/registry.h"
#include "memory_platform.h"

namespace installer {
namespace {

using testing::MemoryPlatform;

// Runs the installer's registry functions against an in-memory platform and compares the resulting
// registry and files with exact expected contents. Text goes in at kSource; applyRegistryFile sets
// its values, writes a copy with the placeholder filled in, and records the former state in a
// backup beside that copy. Removal works from those two files: the keys named in the copy are
// deleted first, then the backup is applied to bring the old values back. Each test builds its own
// Fixture or platform, so no registry state passes from one test to another. Several cases make
// reads or writes fail, to check that a value changes only when its old state has been recorded.
const std::string kFolder = "C:\\Program Files\\Brambleco\\Pixmoor";
const std::string kSource = "C:\\setup\\install.reg";
const std::string kCopy = kFolder + "\\install.reg";
// applyRegistryFile is handed kSource and kCopy but not this path, so the name here has to agree
// with where it puts the backup, in the folder of the copy.
const std::string kBackup = kFolder + "\\restore.reg";

// Builds a value in its stored form, terminating zero included, because the comparisons are byte
// for byte: sz("old") holds four bytes, not three.
RegValue sz(const std::string& text, uint32_t type = reg::kSz) {
    RegValue value{type, std::vector<uint8_t>(text.begin(), text.end())};
    value.data.push_back(0);
    return value;
}

// The platform must stay declared before the context, since members are initialised in that order
// and the context is built from the platform.
struct Fixture {
    MemoryPlatform platform;
    Context context{platform};
    Fixture() { platform.addFolder(kFolder); }
    // Puts the text at kSource before applying it. A test that needs the source to be absent
    // therefore calls applyRegistryFile directly.
    bool apply(const std::string& text) {
        platform.addFile(kSource, text);
        return applyRegistryFile(context, kSource, &kCopy);
    }
    // Removes in the order the installer's functions expect: keys are read from the copy, then
    // deleted, then the backup is applied. The key list limits what the backup may touch. A backup
    // written by apply names nothing outside that list, so an entry in skipped is a test failure.
    bool remove() {
        std::vector<KeyPath> keys = keysOfFile(platform.file(kCopy));
        bool ok = deleteRegistryKeys(context, kCopy, kBackup);
        std::vector<std::string> skipped;
        // The restore stands on the left of && so that it runs even when the deletion failed;
        // swapping the operands would skip it and leave old values unrestored.
        ok = restoreRegistryFile(context, kBackup, keys, skipped) && ok;
        EXPECT_TRUE(skipped.empty());
        return ok;
    }
    std::optional<RegValue> value(Root root, const std::string& key, const std::string& name) {
        return platform.queryValue(root, key, name);
    }
};

TEST(ApplyRegistryFile, FillsInTheFolderAndWritesTheCopy) {
    Fixture f;
    // Two levels of escaping meet here. The file text holds two backslashes after the placeholder,
    // as registry files escape them, and the value that is set holds one.
    ASSERT_TRUE(f.apply("REGEDIT4\n\n[HKEY_CLASSES_ROOT\\app]\n\"view\"=\"<INSTALL_DIR>\\\\view.exe\"\n"
                        "\"run\"=\"\\\"<INSTALL_DIR>\\\\a.exe\\\" \\\"<INSTALL_DIR>\\\"\"\n\"n\"=dword:0000000c\n\"d\"=12\n"
                        "\"bad\"=nonsense\n"));
    EXPECT_EQ(f.value(Root::ClassesRoot, "app", "view"), sz(kFolder + "\\view.exe"));
    EXPECT_EQ(f.value(Root::ClassesRoot, "app", "run"), sz("\"" + kFolder + "\\a.exe\" \"" + kFolder + "\""));
    // A dword is stored with its low byte first. The file gives the number once as hexadecimal
    // 0000000c and once as plain decimal 12, and both must end as the bytes 12, 0, 0, 0.
    RegValue twelve{reg::kDword, {12, 0, 0, 0}};
    EXPECT_EQ(f.value(Root::ClassesRoot, "app", "n"), twelve);
    EXPECT_EQ(f.value(Root::ClassesRoot, "app", "d"), twelve);
    EXPECT_FALSE(f.value(Root::ClassesRoot, "app", "bad")) << "data of no form sets nothing";
    // The folder's own backslashes must be doubled when it replaces the placeholder in the copy,
    // because removal reads the copy as a registry file again.
    EXPECT_NE(f.platform.file(kCopy).find("\"view\"=\"C:\\\\Program Files\\\\Brambleco\\\\Pixmoor\\\\view.exe\"\n"),
              std::string::npos);
    EXPECT_EQ(f.platform.file(kCopy).find("<INSTALL_DIR>"), std::string::npos);
    EXPECT_TRUE(f.platform.errors().empty());
}

// Under HKEY_CURRENT_USER a named value that already exists is kept, while a missing one is added.
// The default value is the exception: it is replaced even though the user had one.
TEST(ApplyRegistryFile, PerUserValuesOfTheUserStay) {
    Fixture f;
    f.platform.setValueText(Root::CurrentUser, "software\\b", "mine", "user's");
    f.platform.setValueText(Root::CurrentUser, "software\\b", "", "old default");
    ASSERT_TRUE(f.apply("[HKEY_CURRENT_USER\\software\\b]\n\"mine\"=\"new\"\n\"added\"=\"new\"\n@=\"new default\"\n"
                        "\"gone\"=-\n"));
    EXPECT_EQ(f.value(Root::CurrentUser, "software\\b", "mine"), sz("user's"));
    EXPECT_EQ(f.value(Root::CurrentUser, "software\\b", "added"), sz("new"));
    EXPECT_EQ(f.value(Root::CurrentUser, "software\\b", ""), sz("new default"));
    EXPECT_EQ(f.platform.file(kBackup), "REGEDIT4\n");  // per-user values are never backed up
    // Removal leaves the per-user key and even the value the installation added, so nothing under
    // HKEY_CURRENT_USER is undone.
    ASSERT_TRUE(f.remove());
    EXPECT_TRUE(f.platform.hasKey(Root::CurrentUser, "software\\b"));
    EXPECT_EQ(f.value(Root::CurrentUser, "software\\b", "added"), sz("new"));
}

// A key line that is not understood must also end the section before it. Otherwise "b" and "c"
// would be written to HKEY_USERS\good, the last key that was valid.
TEST(ApplyRegistryFile, LinesUnderABadKeyLandNowhere) {
    Fixture f;
    ASSERT_TRUE(f.apply("[HKEY_USERS\\good]\n\"a\"=\"1\"\n[HKEY_NOWHERE\\x]\n\"b\"=\"2\"\n[hkey_users\\y]\n\"c\"=\"3\"\n"
                        "garbage line\n\"d\"=hex:zz\n\"e\n"));
    EXPECT_TRUE(f.value(Root::Users, "good", "a"));
    EXPECT_FALSE(f.value(Root::Users, "good", "b"));
    EXPECT_FALSE(f.value(Root::Users, "good", "c"));
    EXPECT_FALSE(f.value(Root::Users, "good", "d"));
    // One key in total shows that the lower-case hkey_users is not taken as a root: HKEY_USERS\y
    // was not created either.
    EXPECT_EQ(f.platform.keys.size(), 1u);
}

// With no source the call fails, yet the copy is left empty and the backup holds just its header.
// Removal reads such a backup as an installation that changed no key.
TEST(ApplyRegistryFile, MissingFileOrUnwritableBackup) {
    Fixture f;
    EXPECT_FALSE(applyRegistryFile(f.context, kSource, &kCopy));
    EXPECT_EQ(f.platform.errors(), std::vector<std::string>{"Can't open '" + kSource + "'"});
    EXPECT_TRUE(f.platform.hasFile(kCopy));
    EXPECT_EQ(f.platform.file(kCopy), "");
    EXPECT_EQ(f.platform.file(kBackup), "REGEDIT4\n");

    Fixture g;
    g.platform.setValueText(Root::ClassesRoot, "k", "v", "old");
    // Locked paths are entered in lower case, unlike kBackup, which names the same file.
    g.platform.locked.insert("c:\\program files\\brambleco\\pixmoor\\restore.reg");
    EXPECT_FALSE(g.apply("[HKEY_CLASSES_ROOT\\k]\n\"v\"=\"new\"\n"));
    EXPECT_EQ(g.value(Root::ClassesRoot, "k", "v"), sz("old"));  // nothing changes that could not be undone
    EXPECT_EQ(g.platform.errors(), std::vector<std::string>{"Can't write '" + kBackup + "'"});
}

// Covers what a backup records: old bytes as hex, old text with backslash and quote escaped, and
// "new"=- for a value that did not exist. "s" is set twice but recorded once, with the text it had
// before the first change.
TEST(ApplyRegistryFile, BackupHoldsTheOldStateOnce) {
    Fixture f;
    f.platform.createKey(Root::ClassesRoot, "k");
    f.platform.setValue(Root::ClassesRoot, "k", "bin", {reg::kBinary, {1, 2, 3, 4, 5, 6, 7, 8}});
    f.platform.setValueText(Root::ClassesRoot, "k", "s", "a\\b\"c");
    f.platform.setValueText(Root::ClassesRoot, "k", "", "default");
    const std::string file =
        "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\k]\n\"bin\"=\"x\"\n\"s\"=\"y\"\n\"s\"=\"z\"\n@=\"d\"\n\"new\"=\"n\"\n"
        "[HKEY_CLASSES_ROOT\\k\\sub\\deeper]\n\"v\"=\"1\"\n[HKEY_LOCAL_MACHINE\\fresh\\one]\n@=\"1\"\n";
    ASSERT_TRUE(f.apply(file));
    // For created keys just the topmost new one is recorded: k existed, so k\sub\deeper gives
    // [-...\k\sub], and deleting that takes deeper along. Values inside a new key need no entry of
    // their own, which is why "v" does not appear.
    const std::string expected =
        "REGEDIT4\n"
        "\n[HKEY_CLASSES_ROOT\\k]\n\"bin\"=hex:01,02,03,04,05,06,07,08\n\"s\"=\"a\\\\b\\\"c\"\n@=\"default\"\n"
        "\"new\"=-\n"
        "\n[-HKEY_CLASSES_ROOT\\k\\sub]\n"
        "\n[-HKEY_LOCAL_MACHINE\\fresh]\n";
    EXPECT_EQ(f.platform.file(kBackup), expected);
    // By now the registry holds the installed values "x", "z" and "d". Recording them as the old
    // state would make removal put the installation's own values back.
    ASSERT_TRUE(f.apply(file));  // a second installation into the folder keeps the first state
    EXPECT_EQ(f.platform.file(kBackup), expected);
}

// Install then remove: the registry is as it was, whatever existed before.
TEST(ApplyRegistryFile, RemovalPutsBackWhatWasThere) {
    const std::string file =
        "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\.nef]\n@=\"NEF.Document\"\n\"Content Type\"=\"image/x-nikon-nef\"\n"
        "\"q\"=hex(b):ff,00,00,00,00,00,00,00\n"
        "[HKEY_CLASSES_ROOT\\.nef\\ShellEx\\{x}]\n@=\"{clsid}\"\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pixmoor]\n"
        "\"Gone\"=-\n\"Gone\"=1\n"  // removed, then set: the first state counts
        "\"DisplayName\"=\"Pixmoor\"\n\"UninstallString\"=\"rundll32.exe Nestlow.dll,Uninstall \\\"<INSTALL_DIR>\\\"\"\n"
        "[HKEY_CURRENT_USER\\software\\brambleco\\pixmoor\\settings]\n\"model\"=dword:00000001\n";
    // Each seed prepares a different registry before the installation. The lambdas capture
    // nothing, which is what lets them convert to plain function pointers.
    struct Seed {
        const char* what;
        void (*seed)(MemoryPlatform&);
    } seeds[] = {
        {"nothing there", [](MemoryPlatform&) {}},
        {"parents only",
         [](MemoryPlatform& p) { p.createKey(Root::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion"); }},
        {"keys with values of every type, other values and subkeys",
         [](MemoryPlatform& p) {
             p.createKey(Root::ClassesRoot, ".nef\\OpenWithProgids");
             p.setValue(Root::ClassesRoot, ".nef", "", {reg::kExpandSz, {'%', 'x', '%', 0}});
             p.setValue(Root::ClassesRoot, ".nef", "Content Type", {reg::kMultiSz, {'a', 0, 'b', 0, 0}});
             p.setValue(Root::ClassesRoot, ".nef", "q", {reg::kQword, {1, 2, 3, 4, 5, 6, 7, 8}});
             p.setValue(Root::ClassesRoot, ".nef", "other", {reg::kBinary, {9, 9}});
             p.createKey(Root::ClassesRoot, ".nef\\ShellEx\\{x}");
             // This string has no terminating zero on purpose: the three bytes must come back as
             // three, so the backup cannot treat it as ordinary text and add one.
             p.setValue(Root::ClassesRoot, ".nef\\ShellEx\\{x}", "", {reg::kSz, {'o', 'l', 'd'}});
             p.createKey(Root::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pixmoor\\keep");
             // The file overwrites this dword with a string, so the type has to be restored along
             // with the bytes.
             p.setValue(Root::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pixmoor",
                        "DisplayName", {reg::kDword, {1, 2, 3, 4}});
         }},
    };
    for (const Seed& s : seeds) {
        Fixture f;
        s.seed(f.platform);
        // This is a copy of the whole key map, not a reference; the installation and the removal
        // change the original.
        auto before = f.platform.keys;
        ASSERT_TRUE(f.apply(file)) << s.what;
        ASSERT_TRUE(f.remove()) << s.what;
        // Per-user keys outlive the removal, so they are taken out by hand before comparing. Every
        // level has its own entry in the map, and no seed creates any of them, so none can be in
        // before.
        f.platform.keys.erase({Root::CurrentUser, "software\\brambleco\\pixmoor\\settings"});
        f.platform.keys.erase({Root::CurrentUser, "software\\brambleco\\pixmoor"});
        f.platform.keys.erase({Root::CurrentUser, "software\\brambleco"});
        f.platform.keys.erase({Root::CurrentUser, "software"});
        // Equal size together with the lookup of each old key proves that the two sets of keys are
        // the same, with nothing left over.
        ASSERT_EQ(f.platform.keys.size(), before.size()) << s.what;
        for (const auto& [id, key] : before) {
            ASSERT_TRUE(f.platform.keys.count(id)) << s.what << ": " << id.second;
            // The subscript would insert a missing key, so the check with count above has to come
            // first.
            const auto& values = f.platform.keys[id].values;
            ASSERT_EQ(values.size(), key.values.size()) << s.what << ": " << id.second;
            for (const auto& [name, value] : key.values)
                EXPECT_EQ(values.at(name).second, value.second) << s.what << ": " << id.second << " " << name;
        }
        EXPECT_TRUE(f.platform.errors().empty()) << s.what;
    }
}

// Removal needs both files: the copy names the keys and the backup tells what was there before. If
// one is missing while the other shows that keys were changed, the call fails and reports the file
// it could not open.
TEST(DeleteRegistryKeys, WithoutTheBackupNothingGoes) {
    Fixture f;
    ASSERT_TRUE(f.apply("[HKEY_USERS\\made]\n\"a\"=\"1\"\n"));
    f.platform.deleteFile(kBackup);
    EXPECT_FALSE(deleteRegistryKeys(f.context, kCopy, kBackup));
    EXPECT_TRUE(f.platform.hasKey(Root::Users, "made"));
    EXPECT_EQ(f.platform.errors(), std::vector<std::string>{"Can't open '" + kBackup + "'"});

    // A missing copy beside a backup that records keys: the keys cannot be found.
    Fixture g;
    ASSERT_TRUE(g.apply("[HKEY_USERS\\made]\n\"a\"=\"1\"\n"));
    g.platform.deleteFile(kCopy);
    EXPECT_FALSE(deleteRegistryKeys(g.context, kCopy, kBackup));
    EXPECT_EQ(g.platform.errors(), std::vector<std::string>{"Can't open '" + kCopy + "'"});
    // Neither file, or a backup that records nothing: the installation
    // stopped before it changed a key, and nothing is to be done.
    EXPECT_TRUE(deleteRegistryKeys(g.context, kFolder + "\\none.reg", kFolder + "\\none-either.reg"));
    g.platform.writeFile(kBackup, "REGEDIT4\n");
    EXPECT_TRUE(deleteRegistryKeys(g.context, kCopy, kBackup));
}

// "topper" begins with the same letters as "top", so it is lost if keys are matched by bare prefix
// rather than by whole path parts. Deleting a key that is already gone counts as success.
TEST(DeleteKeyPath, TreesAndMissingKeys) {
    MemoryPlatform platform;
    platform.createKey(Root::ClassesRoot, "top\\a\\b\\c");
    platform.createKey(Root::ClassesRoot, "top\\a\\d");
    platform.createKey(Root::ClassesRoot, "top\\e");
    platform.createKey(Root::ClassesRoot, "topper");
    EXPECT_TRUE(deleteKeyPath(platform, "HKEY_CLASSES_ROOT\\top"));
    EXPECT_EQ(platform.keys.size(), 1u);
    EXPECT_TRUE(platform.hasKey(Root::ClassesRoot, "topper"));
    EXPECT_TRUE(deleteKeyPath(platform, "HKEY_CLASSES_ROOT\\top"));  // already gone
    // A root without a key below it is refused, with or without the trailing backslash, so a
    // malformed line cannot empty a whole root.
    EXPECT_FALSE(deleteKeyPath(platform, "HKEY_CLASSES_ROOT"));
    EXPECT_FALSE(deleteKeyPath(platform, "HKEY_CLASSES_ROOT\\"));
    EXPECT_FALSE(deleteKeyPath(platform, "HKEY_ELSEWHERE\\topper"));
    EXPECT_TRUE(platform.hasKey(Root::ClassesRoot, "topper"));
}

}  // namespace
}  // namespace installer

namespace installer {
namespace {

// What cannot be written is said, and nothing changes without its record.
TEST(ApplyRegistryFile, WritesThatFail) {
    // "v" exists beforehand and "w" does not, so a correct backup holds "v"="old" and "w"=-.
    const std::string file = "[HKEY_LOCAL_MACHINE\\Software\\Other]\n\"v\"=\"new\"\n\"w\"=\"added\"\n";
    // The registry refuses the value.
    Fixture refused;
    refused.platform.setValueText(Root::LocalMachine, "Software\\Other", "v", "old");
    refused.platform.readOnlyKeys.insert(MemoryPlatform::keyId(Root::LocalMachine, "Software\\Other"));
    EXPECT_FALSE(refused.apply(file));
    EXPECT_EQ(refused.platform.errors(),
              std::vector<std::string>{"The registry key 'HKEY_LOCAL_MACHINE\\Software\\Other' can't be created."});
    EXPECT_EQ(refused.value(Root::LocalMachine, "Software\\Other", "v"), sz("old"));

    // Each change of the backup that fails leaves its value as it was.
    for (long failing = 0; failing < 8; ++failing) {
        Fixture f;
        f.platform.setValueText(Root::LocalMachine, "Software\\Other", "v", "old");
        // The counter restarts after the seeding, so that failing picks a change made from here
        // on.
        f.platform.changes = 0;
        f.platform.failingChanges = {failing};
        bool ok = f.apply(file);
        std::optional<RegValue> v = f.value(Root::LocalMachine, "Software\\Other", "v");
        // The check goes one way: a changed value requires its record, but a record whose value
        // was never changed is harmless, since restoring it sets what is already there.
        bool recorded = f.platform.file(kBackup).find("\"v\"=\"old\"") != std::string::npos;
        if (!(v == sz("old"))) {
            EXPECT_TRUE(recorded) << failing;
        }
        if (f.value(Root::LocalMachine, "Software\\Other", "w")) {
            EXPECT_NE(f.platform.file(kBackup).find("\"w\"=-"), std::string::npos) << failing;
        }
        EXPECT_EQ(ok, f.platform.errors().empty()) << failing;
    }
}

// Strings beyond ASCII go to the backup as their bytes and come back exactly.
TEST(ApplyRegistryFile, StringsOfAnyScriptComeBackExactly) {
    Fixture f;
    // A hexadecimal escape in C++ runs on through every following hex digit. Here a backslash or a
    // dot ends each run; a letter from a to f directly after one would become part of it.
    const std::string text = "C:\\\xe5\x86\x99\xe7\x9c\x9f\\\xce\xb5.exe";
    f.platform.setValueText(Root::ClassesRoot, "app", "path", text);
    ASSERT_TRUE(f.apply("[HKEY_CLASSES_ROOT\\app]\n\"path\"=\"new\"\n"));
    EXPECT_NE(f.platform.file(kBackup).find("\"path\"=hex(1):43,3a,5c,e5,86,99"), std::string::npos)
        << f.platform.file(kBackup);
    ASSERT_TRUE(f.remove());
    EXPECT_EQ(f.value(Root::ClassesRoot, "app", "path"), sz(text));
}

// Text that is not UTF-8 is kept as the registry keeps it (U+FFFD in its
// place); removal still knows the value as the copy's own and takes the key.
TEST(ApplyRegistryFile, TextThatIsNotUtf8IsStillOursAtRemoval) {
    Fixture f;
    ASSERT_TRUE(f.apply("[HKEY_LOCAL_MACHINE\\Software\\app]\n\"name\"=\"a\xe8\xe8z\"\n"));
    // Each of the two stray bytes becomes a U+FFFD of its own, three bytes long, so the stored
    // text is "a", six bytes and "z".
    EXPECT_EQ(f.value(Root::LocalMachine, "Software\\app", "name"), sz("a\xef\xbf\xbd\xef\xbf\xbdz"));
    ASSERT_TRUE(f.remove());
    EXPECT_FALSE(f.platform.hasKey(Root::LocalMachine, "Software\\app"));
}

}  // namespace
}  // namespace installer
