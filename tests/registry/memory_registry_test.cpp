// The memory registry every suite stands on: HKEY_CLASSES_ROOT merged as
// Windows merges it, and changes that fail when a test asks.
#include <gtest/gtest.h>

#include "../support/memory_registry.h"

namespace {

using reg::Root;
using testsupport::MemoryRegistry;

constexpr char kUserClasses[] = "Software\\Classes";

std::string Text(MemoryRegistry& r, Root root, const std::string& path, const std::string& name = "") {
    return reg::StringOf(r.queryValue(root, path, name).value_or(reg::Value{})).value_or("(none)");
}

// The user's .nef over the machine's, and a machine-only program key.
MemoryRegistry Merged() {
    MemoryRegistry r;
    r.mergedClasses = true;
    r.Set(Root::LocalMachine, "Software\\Classes\\.nef", "", reg::StringValue("Machine.File"));
    r.Set(Root::LocalMachine, "Software\\Classes\\.nef\\ShellNew", "", reg::StringValue(""));
    r.Set(Root::CurrentUser, "Software\\Classes\\.nef", "", reg::StringValue("User.File"));
    r.Set(Root::CurrentUser, "Software\\Classes\\.nef\\OpenWithProgids", "", reg::StringValue(""));
    r.Set(Root::LocalMachine, "Software\\Classes\\Machine.File", "", reg::StringValue("A file"));
    return r;
}

TEST(MemoryRegistry, MergedClassesReadTheUsersKeyFirstAndListBothSubkeys) {
    MemoryRegistry r = Merged();
    EXPECT_EQ("User.File", Text(r, Root::ClassesRoot, ".nef"));
    EXPECT_EQ("A file", Text(r, Root::ClassesRoot, "Machine.File"));
    std::vector<std::string> subkeys = r.subkeys(Root::ClassesRoot, ".NEF");
    std::sort(subkeys.begin(), subkeys.end());
    EXPECT_EQ((std::vector<std::string>{"OpenWithProgids", "ShellNew"}), subkeys);
    EXPECT_TRUE(r.keyExists(Root::ClassesRoot, ".nef\\ShellNew"));
    EXPECT_FALSE(r.keyExists(Root::ClassesRoot, ".jpg"));
}

TEST(MemoryRegistry, MergedClassesWriteWhereTheKeyOrItsNearestLevelIs) {
    MemoryRegistry r = Merged();
    struct Write {
        const char* path;
        Root lands;  // where the value is found afterwards
    };
    const Write writes[] = {
        {".nef", Root::CurrentUser},                    // the user has it
        {".nef\\ShellEx\\{e357fccd}", Root::CurrentUser},  // new, below the user's key
        {".nef\\ShellNew", Root::LocalMachine},         // only the machine has it
        {"Machine.File\\shell", Root::LocalMachine},    // new, below the machine's key
        {"Pixmoor.NEF", Root::LocalMachine},            // new at the top
    };
    for (const Write& w : writes) {
        ASSERT_EQ(reg::kOk, r.createKey(Root::ClassesRoot, w.path)) << w.path;
        ASSERT_EQ(reg::kOk, r.setValue(Root::ClassesRoot, w.path, "Mark", reg::DwordValue(7))) << w.path;
        const std::string at = reg::Join(kUserClasses, w.path);
        const Root other = w.lands == Root::CurrentUser ? Root::LocalMachine : Root::CurrentUser;
        EXPECT_EQ(reg::DwordValue(7), r.queryValue(w.lands, at, "Mark")) << w.path;
        EXPECT_EQ(std::nullopt, r.queryValue(other, at, "Mark")) << w.path;
    }
    // Deleting the user's key uncovers the machine's.
    ASSERT_EQ(reg::kOk, r.deleteKey(Root::ClassesRoot, ".nef\\OpenWithProgids"));
    ASSERT_EQ(reg::kOk, r.deleteKey(Root::ClassesRoot, ".nef\\ShellEx\\{e357fccd}"));
    ASSERT_EQ(reg::kOk, r.deleteKey(Root::ClassesRoot, ".nef\\ShellEx"));
    ASSERT_EQ(reg::kOk, r.deleteKey(Root::ClassesRoot, ".nef"));
    EXPECT_EQ("Machine.File", Text(r, Root::ClassesRoot, ".nef"));
}

TEST(MemoryRegistry, WithoutMergingClassesRootIsARootOfItsOwn) {
    MemoryRegistry r;
    r.Set(Root::ClassesRoot, ".nef", "", reg::StringValue("Own"));
    EXPECT_FALSE(r.hasKey(Root::LocalMachine, "Software\\Classes\\.nef"));
    EXPECT_EQ("Own", Text(r, Root::ClassesRoot, ".NEF"));
}

TEST(MemoryRegistry, FailuresOnDemandChangeNothing) {
    MemoryRegistry r;
    r.Set(Root::LocalMachine, "Software\\A", "v", reg::DwordValue(1));
    const std::vector<std::string> before = r.Lines();
    std::vector<std::string> asked;
    r.failChange = [&asked](MemoryRegistry::Change change, Root, const std::string& path) {
        asked.push_back(std::to_string(int(change)) + " " + path);
        const bool value = change == MemoryRegistry::Change::SetValue || change == MemoryRegistry::Change::DeleteValue;
        return path == "Software\\A\\B" || value ? reg::kAccessDenied : reg::kOk;
    };
    EXPECT_EQ(reg::kAccessDenied, r.createKey(Root::LocalMachine, "Software\\A\\B\\C"));
    EXPECT_EQ(reg::kAccessDenied, r.setValue(Root::LocalMachine, "Software\\A", "v", reg::DwordValue(2)));
    EXPECT_EQ(reg::kAccessDenied, r.deleteValue(Root::LocalMachine, "Software\\A", "v"));
    EXPECT_EQ(before, r.Lines());
    // A creation asks for every level from the top, existing ones too.
    EXPECT_EQ((std::vector<std::string>{"0 Software", "0 Software\\A", "0 Software\\A\\B", "2 Software\\A",
                                        "3 Software\\A"}),
              asked);

    // A key with subkeys is not deleted; a kept key reports its deletion done.
    r.failChange = nullptr;
    EXPECT_EQ(reg::kAccessDenied, r.deleteKey(Root::LocalMachine, "Software"));
    r.keepsDeleted = [](Root, const std::string& path) { return path == "Software\\A"; };
    EXPECT_EQ(reg::kOk, r.deleteKey(Root::LocalMachine, "Software\\A"));
    EXPECT_TRUE(r.keyExists(Root::LocalMachine, "Software\\A"));
    EXPECT_EQ(reg::kFileNotFound, r.deleteKey(Root::LocalMachine, "Software\\Z"));
}

}  // namespace
