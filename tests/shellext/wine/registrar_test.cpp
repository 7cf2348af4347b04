// The registrar's rules for writing and removing keys, on a scratch key of
// the current user (the script reader's own tests are native:
// tests/shellext/regscript_test.cpp).
#include <gtest/gtest.h>

#include <shlwapi.h>

#include "shellext/regscript.h"
#include "shellext/win32/registrar.h"

namespace pixmoor {
namespace {

using shellext::kMaxScriptDepth;

// Runs registration scripts against a scratch key and reads the registry back through the Windows
// API, not through the registrar. Run wraps a test's script body in the keys that lead to the
// scratch key, At builds paths below it, and KeyExists and Value report what is there. The fixture
// deletes the scratch key before and after each test, so a test starts from nothing and may leave
// keys behind.
constexpr char kScratch[] = "Software\\PixmoorRegistrarTest";

// A key that cannot be opened for reading counts as absent, whatever the error was.
bool KeyExists(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The REG_SZ value, or "<none>".
std::string Value(const std::string& path, const char* name) {
    char data[512] = {};
    DWORD size = sizeof data - 1, type = 0;
    if (SHGetValueA(HKEY_CURRENT_USER, path.c_str(), name, &type, data, &size) != ERROR_SUCCESS || type != REG_SZ)
        return "<none>";
    return data;
}

// RegCreateKeyExA makes missing parents too, so one call for Class\Stale\Deeper creates both new
// levels.
void CreateKey(const std::string& path) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &key, nullptr));
    RegCloseKey(key);
}

class Registrar : public ::testing::Test {
protected:
    // Also needed before the test, as a run that was cut short skips TearDown. The result is
    // ignored because the key is usually absent.
    void SetUp() override { SHDeleteKeyA(HKEY_CURRENT_USER, kScratch); }
    void TearDown() override { SHDeleteKeyA(HKEY_CURRENT_USER, kScratch); }

    // The body lands inside three open braces, and Run closes them after it. NoRemove on Software
    // matters: it tells an Unregister run to leave that key of the user alone. The key names here
    // must spell the same path as kScratch.
    static HRESULT Run(const std::string& body, ScriptAction action) {
        const std::string script = "HKCU\n{\n NoRemove Software\n {\n  PixmoorRegistrarTest\n  {\n" + body + "\n  }\n }\n}\n";
        // The path holds a space and an apostrophe, which is also the script's quote character. It
        // has to reach the registry unchanged from inside a quoted string.
        return RunScript(script, {{"MODULE", "C:\\Program Files\\It's\\Pixmoor.dll"}}, action);
    }
    static std::string At(const std::string& sub) { return std::string(kScratch) + (sub.empty() ? "" : "\\" + sub); }
};

// Covers the three kinds of key: ForceRemove, NoRemove and unmarked. In the Handler text %% stands
// for one percent sign and '' for one apostrophe; of the three quotes at its end, two make the
// apostrophe and the last closes the string, giving 50% 'quoted'.
const char kBody[] = R"(
    ForceRemove Class = s 'A class'
    {
        ProgID = s 'Pixmoor.Test.1'
        ForceRemove Programmable
        InprocServer32 = s '%MODULE%'
        {
            val ThreadingModel = s 'Apartment'
        }
    }
    NoRemove Shared
    {
        val 'Content Type' = s 'image/tiff'
        Handler = s '50%% ''quoted'''
    }
)";

TEST_F(Registrar, RegisteringWritesKeysDefaultsAndValues) {
    ASSERT_EQ(S_OK, Run(kBody, ScriptAction::Register));
    EXPECT_EQ("A class", Value(At("Class"), nullptr));
    EXPECT_EQ("Pixmoor.Test.1", Value(At("Class\\ProgID"), nullptr));
    EXPECT_TRUE(KeyExists(At("Class\\Programmable")));
    EXPECT_EQ("<none>", Value(At("Class\\Programmable"), nullptr)) << "no default value without '='";
    EXPECT_EQ("C:\\Program Files\\It's\\Pixmoor.dll", Value(At("Class\\InprocServer32"), nullptr));
    EXPECT_EQ("Apartment", Value(At("Class\\InprocServer32"), "ThreadingModel"));
    EXPECT_EQ("image/tiff", Value(At("Shared"), "Content Type"));
    EXPECT_EQ("50% 'quoted'", Value(At("Shared\\Handler"), nullptr));
}

TEST_F(Registrar, ForceRemoveRebuildsTheKeyOnEveryRegistration) {
    ASSERT_EQ(S_OK, Run(kBody, ScriptAction::Register));
    // Two levels deep, because deleting a key that has subkeys fails in the plain registry call;
    // the rebuild must clear the whole tree.
    CreateKey(At("Class\\Stale\\Deeper"));
    CreateKey(At("Shared\\Kept"));
    ASSERT_EQ(S_OK, Run(kBody, ScriptAction::Register));
    EXPECT_FALSE(KeyExists(At("Class\\Stale")));
    // Shows that the key was written again after the removal, not just deleted.
    EXPECT_TRUE(KeyExists(At("Class\\InprocServer32")));
    EXPECT_TRUE(KeyExists(At("Shared\\Kept"))) << "only ForceRemove keys are rebuilt";
}

TEST_F(Registrar, RemovalGoesChildrenFirstAndSparesWhatTheScriptDoesNotOwn) {
    ASSERT_EQ(S_OK, Run(kBody, ScriptAction::Register));
    ASSERT_EQ(S_OK, Run(kBody, ScriptAction::Unregister));
    EXPECT_FALSE(KeyExists(At("Class")));
    EXPECT_TRUE(KeyExists(At("Shared"))) << "NoRemove";
    EXPECT_FALSE(KeyExists(At("Shared\\Handler")));
    EXPECT_EQ("<none>", Value(At("Shared"), "Content Type")) << "val lines are removed";
    EXPECT_TRUE(KeyExists(At(""))) << "it still holds the NoRemove key";

    // A key that gained a subkey of its own stays, with that subkey.
    ASSERT_EQ(S_OK, Run(kBody, ScriptAction::Register));
    // ForceRemove does not apply to removal: Class stays because InprocServer32 stays, and that
    // stays because of Foreign. The value inside it and its sibling ProgID still go.
    CreateKey(At("Class\\InprocServer32\\Foreign"));
    ASSERT_EQ(S_OK, Run(kBody, ScriptAction::Unregister));
    EXPECT_TRUE(KeyExists(At("Class\\InprocServer32\\Foreign")));
    EXPECT_EQ("<none>", Value(At("Class\\InprocServer32"), "ThreadingModel"));
    EXPECT_FALSE(KeyExists(At("Class\\ProgID")));

    // Keys already gone are skipped.
    SHDeleteKeyA(HKEY_CURRENT_USER, kScratch);
    EXPECT_EQ(S_OK, Run(kBody, ScriptAction::Unregister));
}

TEST_F(Registrar, BrokenScriptsFailWithoutWritingAnything) {
    // Its braces balance, so the nesting depth is the one thing wrong with it.
    const std::string deep = [] {
        std::string open, close;
        for (int i = 0; i < kMaxScriptDepth + 2; ++i) {
            open += "K" + std::to_string(i) + "\n{\n";
            close += "}\n";
        }
        return open + close;
    }();
    // One character more than the 255 that the registry allows in a key name.
    const std::string longName(256, 'n');
    // Each body opens with a valid key, which a registrar that wrote while reading would leave
    // behind. The braces count on Run's three: the unclosed Broken key takes one of the closing
    // braces and leaves HKCU open, while the four closing braces in another body are one too many.
    const std::string cases[] = {
        "Written = s 'yes'\n Broken = s 'unterminated",
        "Written = s 'yes'\n Broken = s",
        "Written = s 'yes'\n Broken = d '5'",
        "Written = s 'yes'\n Broken = s 'x'\n {\n Inner = s 'y'",
        "Written = s 'yes'\n NoRemove ForceRemove Both",
        "Written = s 'yes'\n val Orphan",
        "Written = s 'yes'\n Broken = s '%UNKNOWN%'",
        "Written = s 'yes'\n Broken = s '%MODULE'",
        "Written = s 'yes'\n Back\\slash",
        "Written = s 'yes'\n " + longName,
        "Written = s 'yes'\n }\n }\n }\n }\n HKCR",
        "Written = s 'yes'\n " + deep,
    };
    for (const std::string& body : cases) {
        // The message is cut to 60 characters because two of the bodies are very long.
        EXPECT_EQ(E_FAIL, Run(body, ScriptAction::Register)) << body.substr(0, 60);
        EXPECT_FALSE(KeyExists(At(""))) << body.substr(0, 60);
    }
    EXPECT_EQ(E_FAIL, RunScript("HKEY_NOWHERE\n{\n}\n", {}, ScriptAction::Register));
    // The view is six characters long and ends right at the open brace.
    EXPECT_EQ(E_FAIL, RunScript(std::string_view("HKCU\n{", 6), {}, ScriptAction::Register));
}

}  // namespace
}  // namespace pixmoor
