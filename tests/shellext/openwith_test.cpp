// Glimpser in "Open with" and Default apps, and the kind of .nef, written
// and removed as registration does it, on a registry in memory.
#include "shellext/openwith.h"

#include <gtest/gtest.h>

#include "support/memory_registry.h"

namespace {

using shellext::RegData;
using shellext::RegistryPlace;
using shellext::StringData;
using testsupport::MemoryRegistry;
using Root = shellext::ScriptRootKey;

// Registration keeps here what it found at shared names, and removal reads it back, so Register
// and Unregister must pass the same place.
const RegistryPlace kRecords{Root::LocalMachine, "SOFTWARE\\Brambleco\\Pixmoor\\Registration"};
const shellext::FileType kType{"Pixmoor.NEF", "Nikon raw picture", "C:\\Program Files\\Brambleco\\Pixmoor\\Pixmoor.dll"};
// kType holds the DLL's path alone, so the viewer's path is worked out from the DLL's folder. The
// quotes keep the space in "Program Files" from splitting the command.
const std::string kCommand = "\"C:\\Program Files\\Brambleco\\Pixmoor\\Glimpser.exe\" \"%1\"";
const std::string kKindMap = shellext::kKindMapPath;

std::optional<RegData> Value(MemoryRegistry& registry, Root root, const std::string& path, const std::string& name) {
    return registry.queryValue(root, path, name);
}

// Runs twice, since the second run meets the first one's values: if it recorded those as found,
// Unregister would put them back instead of removing them. A failed ASSERT ends this helper, not
// the test that called it.
void Register(MemoryRegistry& registry) {
    for (int i = 0; i < 2; ++i) ASSERT_EQ(0, shellext::RegisterOpenWith(registry, kType, kRecords));
}

// The records go last, because UnregisterOpenWith needs them to tell what to restore and what to
// delete.
void Unregister(MemoryRegistry& registry) {
    ASSERT_EQ(0, shellext::UnregisterOpenWith(registry, kType, kRecords));
    ASSERT_EQ(0, shellext::ForgetRecords(registry, kRecords));
}

TEST(OpenWith, EveryKeyAndNothingLeftAfterRemoval) {
    MemoryRegistry registry;
    registry.createKey(Root::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer");
    const auto before = registry.Lines();
    Register(registry);
    // Type 0 with no bytes: under OpenWithProgids the value's name is the entry and its data
    // carries nothing.
    EXPECT_EQ(Value(registry, Root::ClassesRoot, ".nef\\OpenWithProgids", "Pixmoor.NEF"), (RegData{0, {}}));
    EXPECT_EQ(Value(registry, Root::ClassesRoot, "Applications\\Glimpser.exe", "FriendlyAppName"), StringData("Glimpser"));
    EXPECT_EQ(Value(registry, Root::ClassesRoot, "Applications\\Glimpser.exe\\SupportedTypes", ".nef"), StringData(""));
    EXPECT_EQ(Value(registry, Root::ClassesRoot, "Applications\\Glimpser.exe\\shell\\open\\command", ""),
              StringData(kCommand));
    // The value's data is a path below HKEY_LOCAL_MACHINE and must match the key checked next, or
    // Windows would find no capabilities there.
    EXPECT_EQ(Value(registry, Root::LocalMachine, "SOFTWARE\\RegisteredApplications", "Pixmoor"),
              StringData("SOFTWARE\\Brambleco\\Pixmoor\\Capabilities"));
    const std::string capabilities = "SOFTWARE\\Brambleco\\Pixmoor\\Capabilities";
    EXPECT_EQ(Value(registry, Root::LocalMachine, capabilities, "ApplicationName"), StringData("Glimpser"));
    EXPECT_EQ(Value(registry, Root::LocalMachine, capabilities, "ApplicationDescription"),
              StringData(shellext::kViewerDescription));
    EXPECT_EQ(Value(registry, Root::LocalMachine, capabilities + "\\FileAssociations", ".nef"), StringData("Pixmoor.NEF"));
    EXPECT_EQ(Value(registry, Root::LocalMachine, kKindMap, ".nef"), StringData("picture"));
    // Nothing names a default program for the user.
    for (const std::string& line : registry.Lines()) EXPECT_EQ(line.find("UserChoice"), std::string::npos) << line;

    Unregister(registry);
    EXPECT_EQ(before, registry.Lines());
}

// Other programs' values in the same keys stay, and what stood at our
// names before comes back.
TEST(OpenWith, OtherProgramsKeepTheirs) {
    MemoryRegistry registry;
    registry.Set(Root::ClassesRoot, ".nef\\OpenWithProgids", "Other.Raw", RegData{0, {}});
    // This stands at the very name registration writes, so it is overwritten and has to come back
    // from the records. The second run of Register must not save kCommand in its place.
    registry.Set(Root::ClassesRoot, "Applications\\Glimpser.exe\\shell\\open\\command", "", StringData("old.exe \"%1\""));
    registry.Set(Root::LocalMachine, "SOFTWARE\\RegisteredApplications", "Other", StringData("SOFTWARE\\Other\\Capabilities"));
    // A neighbour in the same key: removal may take the .nef value but not the key.
    registry.Set(Root::LocalMachine, kKindMap, ".cr2", StringData("picture"));
    const auto before = registry.Lines();
    Register(registry);
    EXPECT_EQ(Value(registry, Root::ClassesRoot, ".nef\\OpenWithProgids", "Other.Raw"), (RegData{0, {}}));
    EXPECT_EQ(Value(registry, Root::ClassesRoot, "Applications\\Glimpser.exe\\shell\\open\\command", ""),
              StringData(kCommand));
    Unregister(registry);
    EXPECT_EQ(before, registry.Lines());
}

// A mapping the system has is never changed, also when registering again
// or removing.
TEST(OpenWith, TheSystemsKindStays) {
    // "document" shows that a different kind is not overwritten. "picture" equals what
    // registration would write, so removal cannot go by the data and must know that it did not
    // create the value.
    for (const char* kind : {"document", "picture"}) {
        MemoryRegistry registry;
        registry.Set(Root::LocalMachine, kKindMap, ".nef", StringData(kind));
        const auto before = registry.Lines();
        Register(registry);
        EXPECT_EQ(Value(registry, Root::LocalMachine, kKindMap, ".nef"), StringData(kind));
        Unregister(registry);
        EXPECT_EQ(before, registry.Lines()) << kind;
    }
    // Registered before the kind was written: removal leaves a mapping alone.
    MemoryRegistry registry;
    registry.Set(Root::LocalMachine, kKindMap, ".nef", StringData("picture"));
    // No Register came first, so there are no records; both calls must still return 0.
    Unregister(registry);
    EXPECT_EQ(Value(registry, Root::LocalMachine, kKindMap, ".nef"), StringData("picture"));
}

}  // namespace
