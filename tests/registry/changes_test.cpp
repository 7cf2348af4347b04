// Recording what a change touches and putting it back: whatever the
// registry held before, it holds again afterwards.
#include <gtest/gtest.h>

#include "../support/memory_registry.h"
#include "registry/changes.h"

namespace {

using reg::Root;
using testsupport::MemoryRegistry;

// The tests that seed a registry work on this key; its subkey below gives the tree functions
// something to descend into.
constexpr char kKey[] = "Software\\Classes\\.nef";

// A registry with the values the cases change, and others nearby that
// must stay as they are.
MemoryRegistry Seeded() {
    MemoryRegistry r;
    r.Set(Root::LocalMachine, kKey, "", reg::StringValue("Other.File"));
    r.Set(Root::LocalMachine, kKey, "Content Type", reg::StringValue("image/x-nikon-nef"));
    // Three bytes are no whole word, and the value further down has no type and no data; both come
    // back right only if type and bytes are kept unchanged.
    r.Set(Root::LocalMachine, kKey, "Odd", reg::Value{reg::kBinary, {1, 2, 3}});
    r.Set(Root::LocalMachine, std::string(kKey) + "\\OpenWithProgids", "Other.File", reg::Value{});
    return r;
}

TEST(Changes, ValuesPutBackAsTheyWere) {
    struct Case {
        const char* what;
        const char* path;
        const char* name;
        std::optional<reg::Value> change;  // none: the value is deleted
    };
    // Between them the cases replace, add and delete values, and also delete where there is
    // nothing. For the last one, putting back must not create the missing .jpg key.
    const Case cases[] = {
        {"a new value goes", kKey, "PerceivedType", reg::StringValue("image")},
        {"a default value comes back", kKey, "", reg::StringValue("Pixmoor.NEF")},
        {"a string comes back over a word", kKey, "Content Type", reg::DwordValue(1)},
        {"odd binary bytes come back", kKey, "Odd", reg::Value{reg::kBinary, {}}},
        {"an empty value of no type comes back", "Software\\Classes\\.nef\\OpenWithProgids", "Other.File",
         reg::StringValue("x")},
        {"a deleted value comes back", kKey, "Content Type", std::nullopt},
        {"deleting what was never there stays done", kKey, "Missing", std::nullopt},
        {"a value of a missing key stays missing", "Software\\Classes\\.jpg", "", std::nullopt},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh registry, so one that fails to restore cannot spoil the next.
        MemoryRegistry r = Seeded();
        const std::vector<std::string> before = r.Lines();
        // Has to be asked before the change. An absent value gives no result here, and PutBack
        // takes that to mean the value must be gone afterwards.
        const std::optional<reg::Value> recorded = r.queryValue(Root::LocalMachine, c.path, c.name);
        if (c.change) {
            ASSERT_EQ(reg::kOk, r.setValue(Root::LocalMachine, c.path, c.name, *c.change)) << c.what;
        } else {
            // The result is not checked, because some cases delete a value that does not exist.
            r.deleteValue(Root::LocalMachine, c.path, c.name);
        }
        EXPECT_EQ(reg::kOk, reg::PutBack(r, Root::LocalMachine, c.path, c.name, recorded)) << c.what;
        EXPECT_EQ(before, r.Lines()) << c.what;
    }
}

TEST(Changes, CreatedKeysGoFromTheirTopmostNewLevel) {
    struct Case {
        const char* path;
        const char* top;  // "" when nothing is new
    };
    // In the second case .nef exists and ShellEx does not, so ShellEx is the topmost new level and
    // deleting it takes the key below along.
    const Case cases[] = {
        {"Software\\Classes\\.nef", ""},
        {"Software\\Classes\\.nef\\ShellEx\\{e357fccd}", "Software\\Classes\\.nef\\ShellEx"},
        {"Software\\Brambleco\\Pixmoor", "Software\\Brambleco"},
        {"Other", "Other"},
    };
    for (const Case& c : cases) {
        MemoryRegistry r = Seeded();
        const std::vector<std::string> before = r.Lines();
        // Only before createKey can the missing levels be told from those that were already there.
        const std::string top = reg::TopmostMissing(r, Root::LocalMachine, c.path);
        EXPECT_EQ(c.top, top) << c.path;
        ASSERT_EQ(reg::kOk, r.createKey(Root::LocalMachine, c.path));
        // An empty result means that creating the key added nothing, so nothing may be deleted.
        if (!top.empty()) EXPECT_EQ(reg::kOk, reg::DeleteTree(r, Root::LocalMachine, top)) << c.path;
        EXPECT_EQ(before, r.Lines()) << c.path;
    }
}

TEST(Changes, ATreeCopiedAsideComesBackWhole) {
    MemoryRegistry r = Seeded();
    const std::vector<std::string> before = r.Lines();
    const std::string saved = "Software\\Brambleco\\Records\\0001\\Saved";
    // The copy goes under the other root, where deleting the original cannot reach it.
    ASSERT_EQ(reg::kOk, reg::CopyTree(r, Root::LocalMachine, kKey, Root::CurrentUser, saved));
    ASSERT_EQ(reg::kOk, reg::DeleteTree(r, Root::LocalMachine, kKey));
    r.Set(Root::LocalMachine, std::string(kKey) + "\\shellex", "", reg::StringValue("ours"));
    // Copying back adds to what is there, so the new subkey has to go first or it would remain
    // beside the restored ones.
    ASSERT_EQ(reg::kOk, reg::DeleteTree(r, Root::LocalMachine, kKey));
    ASSERT_EQ(reg::kOk, reg::CopyTree(r, Root::CurrentUser, saved, Root::LocalMachine, kKey));
    // The seeded registry has nothing under this root, so the whole branch made for the copy can
    // go. It goes last, once the original has been restored from it.
    ASSERT_EQ(reg::kOk, reg::DeleteTree(r, Root::CurrentUser, "Software"));
    EXPECT_EQ(before, r.Lines());
}

TEST(Changes, DeleteTreeReportsWhatStays) {
    MemoryRegistry r = Seeded();
    EXPECT_EQ(reg::kFileNotFound, reg::DeleteTree(r, Root::LocalMachine, "Software\\Missing"));

    // A subkey that reports its deletion and stays would be found forever.
    r.keepsDeleted = [](Root, const std::string& path) { return reg::SameName(path, std::string(kKey) + "\\OpenWithProgids"); };
    // DeleteTree must notice that the subkey is still there after a reported success and give up
    // with an error, rather than try it again.
    EXPECT_EQ(reg::kAccessDenied, reg::DeleteTree(r, Root::LocalMachine, kKey));
    EXPECT_TRUE(r.keyExists(Root::LocalMachine, kKey));

    // The first refusal is the answer, and the key stays.
    r.keepsDeleted = nullptr;
    // Refuses only the deletion of the key itself; its subkeys can still be deleted.
    r.failChange = [](MemoryRegistry::Change change, Root, const std::string& path) {
        return change == MemoryRegistry::Change::DeleteKey && path == kKey ? reg::kAccessDenied : reg::kOk;
    };
    EXPECT_EQ(reg::kAccessDenied, reg::DeleteTree(r, Root::LocalMachine, kKey));
    EXPECT_TRUE(r.keyExists(Root::LocalMachine, kKey));
    // The subkey outlived the first attempt, so its absence here shows that this call removed it
    // before it tried the parent.
    EXPECT_TRUE(r.subkeys(Root::LocalMachine, kKey).empty()) << "the children went first";
}

}  // namespace
