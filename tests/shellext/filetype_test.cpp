// The file type of .nef and its verbs, registered and removed as
// DllRegisterServer and DllUnregisterServer do it, on a registry in memory.
#include "shellext/filetype.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/memory_registry.h"
#include "shellext/previewverb.h"

namespace {

using shellext::RegData;
using shellext::RegistryPlace;
using shellext::ScriptAction;
using shellext::StringData;
using testsupport::MemoryRegistry;
using Root = shellext::ScriptRootKey;

// Handed to registration and removal alike, since removal works from what registration recorded
// here.
const RegistryPlace kRecords{Root::LocalMachine, "SOFTWARE\\Brambleco\\Pixmoor\\Registration"};
const shellext::FileType kType{"Pixmoor.NEF", "Nikon raw picture", "C:\\Program Files\\Brambleco\\Pixmoor\\Pixmoor.dll"};
// Both parts are quoted because the folder has a space in it and a picture's path may have one
// too; the shell puts that path in place of %1. The program is expected in the folder of kType's
// module.
const std::string kCommand = "\"C:\\Program Files\\Brambleco\\Pixmoor\\Glimpser.exe\" \"%1\"";

// Reads the real registration script and fills in MODULE with the path kType uses, so the script
// and the file type speak of the same DLL.
shellext::Script DllScript() {
    std::ifstream in(PIXMOOR_REGISTRATION_SCRIPT, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return shellext::ParseScript(text.str(), {{"MODULE", kType.modulePath}}).script;
}

// The script runs first and the file type follows; Unregister repeats the script the same number
// of times. A failed ASSERT leaves only this helper, and the calling test goes on.
void Register(MemoryRegistry& registry) {
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(0, shellext::RunScript(registry, DllScript(), shellext::DllSharedKeys(kRecords), ScriptAction::Register));
    ASSERT_EQ(0, shellext::RegisterFileType(registry, kType, kRecords));
}

// The records go last, because UnregisterFileType is still given them to find what to undo.
void Unregister(MemoryRegistry& registry) {
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(0, shellext::RunScript(registry, DllScript(), shellext::DllSharedKeys(kRecords), ScriptAction::Unregister));
    ASSERT_EQ(0, shellext::UnregisterFileType(registry, kType, kRecords));
    ASSERT_EQ(0, shellext::ForgetRecords(registry, kRecords));
}

std::string String(MemoryRegistry& registry, const std::string& path, const std::string& name = "") {
    const auto data = registry.queryValue(Root::ClassesRoot, path, name);
    const auto text = data ? shellext::StringOf(*data) : std::nullopt;
    return text ? *text : "<none>";
}

// The keys every system has, which the DLL's script names NoRemove.
void Usual(MemoryRegistry& registry) {
    // Made before the first snapshot: removal leaves these keys standing, and they would otherwise
    // show up as a difference.
    registry.createKey(Root::ClassesRoot, "CLSID\\{7ED96837-96F0-4812-B211-F13C24117ED3}\\Instance");  // the decoders
    registry.createKey(Root::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
}

struct Case {
    const char* name;
    std::optional<RegData> nefDefault;  // none: .nef does not exist
    bool otherPreview;                  // the other file type has a Preview verb of its own
    std::string verbUnder;              // where registration puts the verb
};

class FileType : public ::testing::TestWithParam<Case> {};

// Takes a snapshot, registers twice, removes once and compares. The case decides whether .nef is
// pointed at the program's own identifier or left with the other program's.
TEST_P(FileType, VerbWhereShellsLookAndEverythingBackAfterRemoval) {
    const Case& c = GetParam();
    MemoryRegistry registry;
    Usual(registry);
    // Without a default the key itself is absent, which differs from the empty string, where .nef
    // exists and has a value to restore.
    if (c.nefDefault) registry.Set(Root::ClassesRoot, ".nef", "", *c.nefDefault);
    // Another program's file type, with a verb of its own.
    registry.Set(Root::ClassesRoot, "NEF.Document\\shell\\open\\command", "", StringData("other.exe \"%1\""));
    if (c.otherPreview)
        registry.Set(Root::ClassesRoot, "NEF.Document\\shell\\Preview\\command", "", StringData("other.exe /p \"%1\""));
    // Taken after all the setup, so the last comparison covers the other program's keys as well.
    const auto before = registry.Lines();
    const auto nefBefore = registry.queryValue(Root::ClassesRoot, ".nef", "");

    Register(registry);
    EXPECT_EQ(kCommand, String(registry, c.verbUnder + "\\shell\\Preview\\command"));
    EXPECT_EQ("Preview", String(registry, c.verbUnder + "\\shell\\Preview"));
    // Expected in every case, whichever file type .nef names.
    EXPECT_EQ(kCommand, String(registry, "SystemFileAssociations\\.nef\\shell\\Preview\\command"));
    if (c.verbUnder == kType.ownProgId) {
        EXPECT_EQ("Pixmoor.NEF", String(registry, ".nef"));
        EXPECT_EQ("Nikon raw picture", String(registry, "Pixmoor.NEF"));
        EXPECT_EQ("C:\\Program Files\\Brambleco\\Pixmoor\\Glimpser.exe,0", String(registry, "Pixmoor.NEF\\DefaultIcon"));
        EXPECT_EQ(kCommand, String(registry, "Pixmoor.NEF\\shell\\open\\command"));
        EXPECT_EQ("Open", String(registry, "Pixmoor.NEF\\shell\\open"));
    } else {
        // Compares the raw data, type included, not just the text.
        EXPECT_EQ(nefBefore, registry.queryValue(Root::ClassesRoot, ".nef", "")) << "never changed";
        // Ours all the same, for "Open with" and Default apps.
        EXPECT_EQ(kCommand, String(registry, "Pixmoor.NEF\\shell\\open\\command"));
        EXPECT_EQ("other.exe \"%1\"", String(registry, "NEF.Document\\shell\\open\\command"));
    }

    // Registering again changes nothing.
    const auto registered = registry.Lines();
    // The script has now run eight times, yet the four runs in Unregister must be enough to
    // restore the first snapshot: a repeated registration may not add to anything removal has to
    // count down.
    Register(registry);
    EXPECT_EQ(registered, registry.Lines());

    Unregister(registry);
    // .nef and its shellex key stay (the DLL script's NoRemove keys).
    if (!c.nefDefault) {
        // The key is left behind but must be empty, as it did not exist before. The subkey is
        // deleted first, because the memory registry refuses to delete a key that still has
        // subkeys.
        EXPECT_TRUE(registry.valueNames(Root::ClassesRoot, ".nef").empty());
        registry.deleteKey(Root::ClassesRoot, ".nef\\shellex");
        registry.deleteKey(Root::ClassesRoot, ".nef");
    } else {
        registry.deleteKey(Root::ClassesRoot, ".nef\\shellex");
    }
    EXPECT_EQ(before, registry.Lines());
}

// Type 2 is an expandable string, here "NEF" in UTF-16 with its terminator, and type 3 is binary.
// Neither is a plain string, so .nef is pointed at Pixmoor.NEF and the old bytes have to come back
// on removal.
INSTANTIATE_TEST_SUITE_P(
    Systems, FileType,
    ::testing::Values(Case{"NoNef", std::nullopt, false, "Pixmoor.NEF"},
                      Case{"OtherProgramsFileType", StringData("NEF.Document"), false, "NEF.Document"},
                      Case{"OtherProgramsPreviewVerb", StringData("NEF.Document"), true, "NEF.Document"},
                      // Defaults that name no file type are kept, byte for byte.
                      Case{"EmptyDefault", StringData(""), false, "Pixmoor.NEF"},
                      Case{"ExpandableDefault", RegData{2, {'N', 0, 'E', 0, 'F', 0, 0, 0}}, false, "Pixmoor.NEF"},
                      Case{"BinaryDefault", RegData{3, {1, 2}}, false, "Pixmoor.NEF"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileType, RemovalUsesTheChoiceRegistrationMade) {
    // Another program takes .nef after Pixmoor registered.
    MemoryRegistry registry;
    Register(registry);
    // Deciding afresh at removal would now pick Later.File and leave the verb under Pixmoor.NEF.
    // Usual is not called here, so SystemFileAssociations came from registration and must go too.
    registry.Set(Root::ClassesRoot, ".nef", "", StringData("Later.File"));
    Unregister(registry);
    EXPECT_FALSE(registry.keyExists(Root::ClassesRoot, "Pixmoor.NEF"));
    EXPECT_FALSE(registry.keyExists(Root::ClassesRoot, "Later.File"));
    EXPECT_FALSE(registry.keyExists(Root::ClassesRoot, "SystemFileAssociations"));
}

TEST(FileType, TheProgramIdentifierOfNef) {
    EXPECT_EQ("Pixmoor.NEF", shellext::ChooseProgId(std::nullopt, "Pixmoor.NEF"));
    EXPECT_EQ("Pixmoor.NEF", shellext::ChooseProgId(StringData("Pixmoor.NEF"), "Pixmoor.NEF"));
    EXPECT_EQ("NEF.Document", shellext::ChooseProgId(StringData("NEF.Document"), "Pixmoor.NEF"));
    // An identifier names a key directly below the classes root, and a backslash would make it two
    // levels.
    EXPECT_EQ("Pixmoor.NEF", shellext::ChooseProgId(StringData("a\\b"), "Pixmoor.NEF"));
    // A string value without a single byte, not even a terminator, counts as empty.
    EXPECT_EQ("Pixmoor.NEF", shellext::ChooseProgId(RegData{1, {}}, "Pixmoor.NEF"));
}

TEST(ViewerIcon, GlimpserBesideTheModule) {
    EXPECT_EQ("C:\\Tools\\Glimpser.exe,0", shellext::ViewerIcon("C:\\Tools\\Pixmoor.dll"));
}

}  // namespace
