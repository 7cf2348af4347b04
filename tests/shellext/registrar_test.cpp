// The registrar's rules on a registry in memory, with the DLL's own script:
// what registering writes, what it keeps of other programs' handlers, and
// that removing gives those back byte for byte.
#include "shellext/registrar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "registry/changes.h"
#include "support/memory_registry.h"

namespace {

using shellext::DwordData;
using shellext::RegData;
using shellext::RegistryPlace;
using shellext::ScriptAction;
using shellext::StringData;
using shellext::StringOf;
using testsupport::MemoryRegistry;
using Root = shellext::ScriptRootKey;

constexpr char kExtractor[] = "{6E0D93B1-4C27-4A8E-B51D-0C7F2A98D61E}";
// The default value of a key like this names the class that serves it.
constexpr char kThumbnailHandler[] = ".nef\\shellex\\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}";
constexpr char kProviderHandler[] = ".nef\\shellex\\{E357FCCD-A995-4576-B01F-234630154E96}";
constexpr char kPropertyHandler[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\PropertySystem\\PropertyHandlers\\.nef";
constexpr char kOther[] = "{0C0FFEE0-0000-4000-8000-000000000001}";

const RegistryPlace kRecords{Root::LocalMachine, "SOFTWARE\\Brambleco\\Pixmoor\\Registration"};

// Parses the DLL's own script, so a change to it is tested here too. MODULE stands for the DLL's
// path, which comes back later as the InprocServer32 value.
shellext::Script DllScript() {
    std::ifstream in(PIXMOOR_REGISTRATION_SCRIPT, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    shellext::ParseResult parsed = shellext::ParseScript(text.str(), {{"MODULE", "C:\\Tools\\Pixmoor.dll"}});
    EXPECT_TRUE(parsed.ok) << parsed.error;
    return parsed.script;
}

// Registration runs the script once per class, and so does removal.
long RunDll(shellext::Registry& registry, ScriptAction action, int times = 4) {
    const shellext::Script script = DllScript();
    // From the second pass on, the script meets its own values, so repeating must neither record
    // them as another program's nor undo a restored handler.
    for (int i = 0; i < times; ++i) {
        const long status = shellext::RunScript(registry, script, shellext::DllSharedKeys(kRecords), action);
        // Leaving at the first failure skips ForgetRecords, so the records are still there for
        // another try.
        if (status != 0) return status;
    }
    // The passes share the records, so these are dropped after the last pass and not after each.
    return action == ScriptAction::Unregister ? shellext::ForgetRecords(registry, kRecords) : 0;
}

std::string String(shellext::Registry& registry, Root root, const std::string& path, const std::string& name = "") {
    const auto data = registry.queryValue(root, path, name);
    const auto text = data ? StringOf(*data) : std::nullopt;
    return text ? *text : "<none>";
}

// The system as a machine with the usual keys looks before Pixmoor arrives.
void Usual(MemoryRegistry& registry) {
    // Keys count in Lines() even when empty, so those made here must outlast removal.
    registry.createKey(Root::ClassesRoot, "CLSID\\{7ED96837-96F0-4812-B211-F13C24117ED3}\\Instance");  // the decoders
    // and those of 32-bit programs
    registry.createKey(Root::ClassesRoot, "Wow6432Node\\CLSID\\{7ED96837-96F0-4812-B211-F13C24117ED3}\\Instance");
    registry.createKey(Root::LocalMachine, "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion");
    registry.createKey(Root::ClassesRoot, "SystemFileAssociations\\.jpg");
    registry.Set(Root::LocalMachine,
                 "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\PropertySystem\\PropertyHandlers\\.jpg", "",
                 StringData(kOther));
}

// Another program's raw codec: handlers with subkeys and values of types
// other than strings, and values under .nef that registration writes too.
void OtherProgram(MemoryRegistry& registry) {
    registry.Set(Root::ClassesRoot, ".nef", "Content Type", StringData("image/x-nikon-nef"));
    // Type 2 is an expandable string, here %x% in UTF-16 with its closing zero. Registration
    // replaces it by a plain string, so removal has to give back the type as well as the bytes.
    registry.Set(Root::ClassesRoot, ".nef", "PerceivedType", RegData{2, {'%', 0, 'x', 0, '%', 0, 0, 0}});
    registry.Set(Root::ClassesRoot, ".nef", "OtherValue", DwordData(7));
    registry.Set(Root::ClassesRoot, kThumbnailHandler, "", StringData(kOther));
    // A key below the handler: keeping the handler's default value alone would lose it.
    registry.Set(Root::ClassesRoot, std::string(kThumbnailHandler) + "\\Deeper", "Flags", RegData{3, {1, 2, 3}});
    registry.Set(Root::ClassesRoot, kProviderHandler, "", StringData("{caf\xC3\xA9}"));
    registry.Set(Root::ClassesRoot, "SystemFileAssociations\\.nef", "FullDetails", StringData("prop:System.Size"));
    registry.Set(Root::ClassesRoot, "SystemFileAssociations\\.nef", "ExtendedTileInfo", StringData("prop:System.Size"));
    registry.Set(Root::LocalMachine, kPropertyHandler, "", StringData(kOther));
}

struct Case {
    const char* name;
    // Runs after Usual and before the snapshot, so what it writes is what removal must give back.
    // As a plain function pointer it takes only lambdas without captures.
    void (*before)(MemoryRegistry&);
    // .nef and its shellex key are the script's NoRemove keys: made when
    // missing, and left in place.
    bool madeNef = false;
};

// The plain TEST(Registration, ...) cases further down share the name but not this fixture, so
// they have no GetParam().
class Registration : public ::testing::TestWithParam<Case> {};

TEST_P(Registration, MakesPixmoorTheHandlerAndRemovalGivesBackExactlyWhatWasThere) {
    MemoryRegistry registry;
    Usual(registry);
    GetParam().before(registry);
    const auto before = registry.Lines();

    ASSERT_EQ(0, RunDll(registry, ScriptAction::Register));
    EXPECT_EQ(kExtractor, String(registry, Root::ClassesRoot, kThumbnailHandler));
    EXPECT_EQ("image/tiff", String(registry, Root::ClassesRoot, ".nef", "Content Type"));
    EXPECT_EQ("image", String(registry, Root::ClassesRoot, ".nef", "PerceivedType"));
    // The old handler's key is replaced, not merged with ours, so its subkeys are gone until
    // removal.
    EXPECT_FALSE(registry.keyExists(Root::ClassesRoot, std::string(kThumbnailHandler) + "\\Deeper"));
    EXPECT_EQ("{6E0D93B1-4C27-4A8E-B51D-0C7F2A98D621}", String(registry, Root::LocalMachine, kPropertyHandler));

    // Registering again over its own registration keeps the first records.
    const auto registered = registry.Lines();
    // A second complete round. The lines include the records, so this also fails if our own
    // handlers were saved over another program's.
    ASSERT_EQ(0, RunDll(registry, ScriptAction::Register));
    EXPECT_EQ(registered, registry.Lines());

    ASSERT_EQ(0, RunDll(registry, ScriptAction::Unregister));
    // Removal leaves .nef and shellex behind as empty keys here. They are deleted by hand, the
    // child before its parent, so that the final comparison can match; first comes the check that
    // no value stayed in .nef.
    if (GetParam().madeNef) {
        EXPECT_TRUE(registry.valueNames(Root::ClassesRoot, ".nef").empty());
        registry.deleteKey(Root::ClassesRoot, ".nef\\shellex");
        registry.deleteKey(Root::ClassesRoot, ".nef");
    }
    EXPECT_EQ(before, registry.Lines());
}

INSTANTIATE_TEST_SUITE_P(Systems, Registration,
                         ::testing::Values(Case{"NothingOwnsNef", [](MemoryRegistry&) {}, true},
                                           Case{"AnotherProgramsHandlers", OtherProgram},
                                           // An installer makes the company's key first.
                                           Case{"EmptyCompanyKey",
                                                [](MemoryRegistry& r) {
                                                    // Since this key was there before, removal must
                                                    // leave it, although it is empty; when registration
                                                    // makes it, removal takes it away.
                                                    r.createKey(Root::LocalMachine, "SOFTWARE\\Brambleco");
                                                    OtherProgram(r);
                                                }},
                                           Case{"EmptySharedKeys",
                                                [](MemoryRegistry& r) {
                                                    // Empty keys are different from missing ones: the
                                                    // handler's key must come back without a default
                                                    // value, not be deleted.
                                                    r.createKey(Root::ClassesRoot, ".nef\\shellex");
                                                    r.createKey(Root::ClassesRoot, "SystemFileAssociations\\.nef");
                                                    r.createKey(Root::ClassesRoot, kThumbnailHandler);
                                                }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program's .nef of the installing user only, handlers included.
std::shared_ptr<MemoryRegistry> UserOwnsNef() {
    auto registry = std::make_shared<MemoryRegistry>();
    // HKEY_CLASSES_ROOT now shows the user's classes over the machine's, as Windows does, and a
    // write goes to the user's key where there is one. Set before Usual, whose keys go through the
    // same view.
    registry->mergedClasses = true;
    Usual(*registry);
    registry->createKey(Root::ClassesRoot, "SystemFileAssociations\\.jpg");
    registry->Set(Root::CurrentUser, "Software\\Classes\\.nef", "", StringData("Viewer.nef"));
    registry->Set(Root::CurrentUser, std::string("Software\\Classes\\") + kThumbnailHandler, "", StringData(kOther));
    return registry;
}

TEST(MachineClasses, APerUserKeyNeitherTakesTheHandlersNorHidesThem) {
    const std::string user = "Software\\Classes\\", machine = user;  // the same path below each root
    {
        // Written through the merged view, the handlers go where the user's
        // key is: the fault the machine's own classes are for.
        auto merged = UserOwnsNef();
        ASSERT_EQ(0, RunDll(*merged, ScriptAction::Register));
        EXPECT_EQ(kExtractor, String(*merged, Root::CurrentUser, user + kThumbnailHandler));
    }
    auto merged = UserOwnsNef();
    const auto before = merged->Lines();
    // Sends what is asked of HKEY_CLASSES_ROOT to the machine's own Software\Classes. The checks
    // below read the wrapped registry by its real roots, to see where a value stands.
    shellext::MachineClasses classes(merged);
    ASSERT_EQ(0, RunDll(classes, ScriptAction::Register));
    EXPECT_EQ(kExtractor, String(*merged, Root::LocalMachine, machine + kThumbnailHandler));
    EXPECT_EQ("image/tiff", String(*merged, Root::LocalMachine, machine + ".nef", "Content Type"));
    EXPECT_EQ(kOther, String(*merged, Root::CurrentUser, user + kThumbnailHandler)) << "the user's own stays theirs";
    EXPECT_EQ("Viewer.nef", String(*merged, Root::CurrentUser, user + ".nef"));

    // Removal needs the same wrapper; through the merged view it would meet the user's handler
    // instead of ours.
    ASSERT_EQ(0, RunDll(classes, ScriptAction::Unregister));
    // .nef and its shellex key are NoRemove: made on the machine, left there.
    EXPECT_TRUE(merged->valueNames(Root::LocalMachine, machine + ".nef").empty());
    merged->deleteKey(Root::LocalMachine, machine + ".nef\\shellex");
    merged->deleteKey(Root::LocalMachine, machine + ".nef");
    EXPECT_EQ(before, merged->Lines());
}

TEST(Registration, KeepsWhatItFoundUnderTheProductsKey) {
    MemoryRegistry registry;
    OtherProgram(registry);
    ASSERT_EQ(0, RunDll(registry, ScriptAction::Register, 1));
    // One record per shared value and handler, each with type and bytes.
    bool sawThumbnail = false, sawPerceived = false;
    // The records' own names are not relied on: the "Key" or "Value" inside tells what a record is
    // for. A handler is saved as a tree below the subkey "Saved", a single value as the value
    // "Saved" with its type. "Found" is 1 here because a handler was there.
    for (const std::string& name : registry.subkeys(kRecords.root, kRecords.path)) {
        const std::string at = kRecords.path + "\\" + name;
        if (String(registry, kRecords.root, at, "Key") == kThumbnailHandler) {
            sawThumbnail = true;
            EXPECT_EQ(DwordData(1), *registry.queryValue(kRecords.root, at, "Found"));
            EXPECT_EQ(kOther, String(registry, kRecords.root, at + "\\Saved"));
            EXPECT_EQ((RegData{3, {1, 2, 3}}), *registry.queryValue(kRecords.root, at + "\\Saved\\Deeper", "Flags"));
        }
        if (String(registry, kRecords.root, at, "Value") == "PerceivedType") {
            sawPerceived = true;
            EXPECT_EQ(2u, registry.queryValue(kRecords.root, at, "Saved")->type);
        }
    }
    // Without these the loop would pass with no record at all.
    EXPECT_TRUE(sawThumbnail);
    EXPECT_TRUE(sawPerceived);
}

TEST(Registration, RemovalDeletesWhatOnlyItCreated) {
    // "Content Type" was there, "PerceivedType" was not.
    MemoryRegistry registry;
    // The same text that registration writes, so comparing data cannot tell whose it is; the
    // record that it was there keeps it from being deleted.
    registry.Set(Root::ClassesRoot, ".nef", "Content Type", StringData("image/tiff"));
    ASSERT_EQ(0, RunDll(registry, ScriptAction::Register));
    ASSERT_EQ(0, RunDll(registry, ScriptAction::Unregister));
    EXPECT_EQ("image/tiff", String(registry, Root::ClassesRoot, ".nef", "Content Type"));
    EXPECT_FALSE(registry.queryValue(Root::ClassesRoot, ".nef", "PerceivedType"));
    EXPECT_FALSE(registry.keyExists(Root::ClassesRoot, kThumbnailHandler));
    EXPECT_FALSE(registry.keyExists(Root::LocalMachine, "SOFTWARE\\Brambleco")) << "nothing else was in it";
}

TEST(Registration, HandlersOfAnEarlierRegistrationWithoutRecordsAreNotKept) {
    MemoryRegistry registry;
    // Our own class with no record of it. Saved as another program's handler, it would come back
    // at removal and point to a class that is gone.
    registry.Set(Root::ClassesRoot, kThumbnailHandler, "", StringData(kExtractor));
    ASSERT_EQ(0, RunDll(registry, ScriptAction::Register));
    ASSERT_EQ(0, RunDll(registry, ScriptAction::Unregister));
    EXPECT_FALSE(registry.keyExists(Root::ClassesRoot, kThumbnailHandler));
}

TEST(Registration, WritesNothingSharedWhenItCannotKeepWhatWasThere) {
    MemoryRegistry registry;
    OtherProgram(registry);
    // Refuses writes below a record's "Saved" subkey, where a handler's old tree is copied. So
    // keeping fails, and registration must stop before it changes a shared key.
    registry.failWrite = [](Root root, const std::string& path) {
        return root == kRecords.root && path.find("\\Saved") != std::string::npos;
    };
    const auto before = registry.Lines();
    EXPECT_NE(0, RunDll(registry, ScriptAction::Register));
    registry.failWrite = nullptr;
    // Only the records' own keys may have been begun.
    reg::DeleteTree(registry, Root::LocalMachine, "SOFTWARE\\Brambleco");
    EXPECT_EQ(before, registry.Lines());
}

// The registry as a 32-bit program on 64-bit Windows sees it: its own CLSID
// and Interface trees and its own HKLM\Software, the rest of
// HKEY_CLASSES_ROOT shared with 64-bit programs.
class View32 : public shellext::Registry {
public:
    // Keeps a reference, so the registry has to outlive the view. Each call passes its root on as
    // it is and changes the path by At.
    explicit View32(shellext::Registry& registry) : registry_(registry) {}
    long openKey(Root root, const std::string& path, reg::Access access) override {
        return registry_.openKey(root, At(root, path), access);
    }
    long createKey(Root root, const std::string& path) override { return registry_.createKey(root, At(root, path)); }
    long deleteKey(Root root, const std::string& path) override { return registry_.deleteKey(root, At(root, path)); }
    std::optional<RegData> queryValue(Root root, const std::string& path, const std::string& name) override {
        return registry_.queryValue(root, At(root, path), name);
    }
    long setValue(Root root, const std::string& path, const std::string& name, const RegData& data) override {
        return registry_.setValue(root, At(root, path), name, data);
    }
    long deleteValue(Root root, const std::string& path, const std::string& name) override {
        return registry_.deleteValue(root, At(root, path), name);
    }
    std::vector<std::string> subkeys(Root root, const std::string& path) override {
        return registry_.subkeys(root, At(root, path));
    }
    std::vector<std::string> valueNames(Root root, const std::string& path) override {
        return registry_.valueNames(root, At(root, path));
    }

private:
    static bool Under(const std::string& path, const std::string& top) {
        if (path.size() < top.size()) return false;
        // Case does not count in registry paths. The casts in the comparison are needed because
        // tolower takes no negative char, which a byte of UTF-8 above 0x7F can be.
        for (size_t i = 0; i < top.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(path[i])) != std::tolower(static_cast<unsigned char>(top[i])))
                return false;
        // A match must end at a whole name: CLSID\{X} is under CLSID, CLSIDs is not.
        return path.size() == top.size() || path[top.size()] == '\\';
    }
    static std::string At(Root root, const std::string& path) {
        // CLSID\{X} becomes Wow6432Node\CLSID\{X}, while .nef passes unchanged and is shared by
        // both bitnesses.
        if (root == Root::ClassesRoot && (Under(path, "CLSID") || Under(path, "Interface")))
            return "Wow6432Node\\" + path;
        // Software\Classes is left alone, as it holds the machine's part of HKEY_CLASSES_ROOT.
        // Eight is the length of SOFTWARE, so Software\Brambleco becomes
        // SOFTWARE\Wow6432Node\Brambleco.
        if (root == Root::LocalMachine && Under(path, "SOFTWARE") && !Under(path, "SOFTWARE\\Classes"))
            return "SOFTWARE\\Wow6432Node" + path.substr(8);
        return path;
    }
    shellext::Registry& registry_;
};

// Names only the lines that differ, for registries too large to read whole.
void ExpectSameLines(const std::vector<std::string>& want, const std::vector<std::string>& got) {
    // set_difference needs both lists sorted in the same order, so this relies on Lines()
    // returning them sorted.
    std::vector<std::string> missing, extra;
    std::set_difference(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(missing));
    std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::back_inserter(extra));
    EXPECT_TRUE(missing.empty() && extra.empty())
        << "missing:\n  " << ::testing::PrintToString(missing) << "\nextra:\n  " << ::testing::PrintToString(extra);
}

enum class Dll { Bits64, Bits32 };

// One DLL's registration or removal, each in its own view: the 32-bit DLL
// beside the 64-bit one in x86\, with only its own view's part of the script.
long RunBitness(MemoryRegistry& registry, Dll dll, ScriptAction action) {
    if (dll == Dll::Bits64) return RunDll(registry, action);
    std::ifstream in(PIXMOOR_REGISTRATION_SCRIPT, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const shellext::ParseResult parsed = shellext::ParseScript(text.str(), {{"MODULE", "C:\\Tools\\x86\\Pixmoor.dll"}});
    if (!parsed.ok) return -1;
    // Without the shared keys the 32-bit DLL cannot take or remove the handlers under .nef, which
    // belong to the 64-bit registration.
    const shellext::Script own = shellext::OwnViewPart(parsed.script);
    View32 view(registry);
    for (int i = 0; i < 4; ++i) {
        const long status = shellext::RunScript(view, own, shellext::DllSharedKeys(kRecords), action);
        if (status != 0) return status;
    }
    // The view redirects kRecords too, to a key below SOFTWARE\Wow6432Node, so the two DLLs keep
    // separate records and one forgetting its own leaves the other's.
    return action == ScriptAction::Unregister ? shellext::ForgetRecords(view, kRecords) : 0;
}

struct BothCase {
    const char* name;
    Dll first, second, removedFirst;
};

class BothBitnesses : public ::testing::TestWithParam<BothCase> {};

// Whatever the order, each removal leaves exactly the other registration as
// it would be alone, and the last gives back the system as it was.
TEST_P(BothBitnesses, EachRemovalLeavesTheOtherWhole) {
    const BothCase& c = GetParam();
    const Dll other = c.removedFirst == Dll::Bits64 ? Dll::Bits32 : Dll::Bits64;
    // The yardstick: the same system with just the DLL that stays after the first removal, as if
    // the other had not been registered.
    MemoryRegistry alone;
    Usual(alone);
    OtherProgram(alone);
    ASSERT_EQ(0, RunBitness(alone, other, ScriptAction::Register));

    MemoryRegistry registry;
    Usual(registry);
    OtherProgram(registry);
    const auto before = registry.Lines();
    ASSERT_EQ(0, RunBitness(registry, c.first, ScriptAction::Register));
    ASSERT_EQ(0, RunBitness(registry, c.second, ScriptAction::Register));
    // The shell's handlers are the 64-bit registration's; each view's class
    // names the DLL of its bitness.
    EXPECT_EQ(kExtractor, String(registry, Root::ClassesRoot, kThumbnailHandler));
    // The same class is registered twice, since a process cannot load a DLL of the other bitness
    // and needs a server of its own.
    const std::string server = std::string("CLSID\\") + kExtractor + "\\InprocServer32";
    EXPECT_EQ("C:\\Tools\\Pixmoor.dll", String(registry, Root::ClassesRoot, server));
    EXPECT_EQ("C:\\Tools\\x86\\Pixmoor.dll", String(registry, Root::ClassesRoot, "Wow6432Node\\" + server));
    EXPECT_EQ("{6E0D93B1-4C27-4A8E-B51D-0C7F2A98D621}",
              String(registry, Root::LocalMachine,
                     "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\PropertySystem\\PropertyHandlers\\.nef"));

    ASSERT_EQ(0, RunBitness(registry, c.removedFirst, ScriptAction::Unregister));
    // The lines hold the remaining DLL's records too, so its own later removal still has what it
    // needs.
    ExpectSameLines(alone.Lines(), registry.Lines());
    ASSERT_EQ(0, RunBitness(registry, other, ScriptAction::Unregister));
    ExpectSameLines(before, registry.Lines());
}

// Both orders of registering, each with either DLL removed first. The names become part of the
// test names, so they must be unique and hold letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Orders, BothBitnesses,
                         ::testing::Values(BothCase{"Reg64Reg32Remove64", Dll::Bits64, Dll::Bits32, Dll::Bits64},
                                           BothCase{"Reg64Reg32Remove32", Dll::Bits64, Dll::Bits32, Dll::Bits32},
                                           BothCase{"Reg32Reg64Remove64", Dll::Bits32, Dll::Bits64, Dll::Bits64},
                                           BothCase{"Reg32Reg64Remove32", Dll::Bits32, Dll::Bits64, Dll::Bits32}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OwnViewPart, KeepsOnlyTheRedirectedTreesOfClassesRoot) {
    const shellext::ParseResult parsed = shellext::ParseScript(
        "HKCR { .nef { shellex } CLSID { {X} } interface { {Y} } Some.ProgId = s 'x' }\n"
        "HKLM { SOFTWARE { Company } }\n",
        {});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    // Of HKCR the CLSID and interface trees stay, matched without regard to case and with their
    // spelling and order kept; .nef and Some.ProgId go. SOFTWARE under HKLM stays, as 32-bit
    // programs have their own.
    const shellext::Script own = shellext::OwnViewPart(parsed.script);
    ASSERT_EQ(2u, own.roots.size());
    ASSERT_EQ(2u, own.roots[0].keys.size());
    EXPECT_EQ("CLSID", own.roots[0].keys[0].name);
    EXPECT_EQ("interface", own.roots[0].keys[1].name);
    ASSERT_EQ(1u, own.roots[1].keys.size());
    EXPECT_EQ("SOFTWARE", own.roots[1].keys[0].name);
}

TEST(Registration, AFailedRemovalSaysSo) {
    MemoryRegistry registry;
    OtherProgram(registry);
    ASSERT_EQ(0, RunDll(registry, ScriptAction::Register));
    registry.failWrite = [](Root root, const std::string& path) {
        return root == Root::ClassesRoot && path == kThumbnailHandler;
    };
    // One pass, which fails at restoring this handler, so RunDll returns before ForgetRecords.
    EXPECT_NE(0, RunDll(registry, ScriptAction::Unregister, 1));
    registry.failWrite = nullptr;
    // Four passes: the first restores the handler, and the rest must not delete it.
    ASSERT_EQ(0, RunDll(registry, ScriptAction::Unregister));
    EXPECT_EQ(kOther, String(registry, Root::ClassesRoot, kThumbnailHandler)) << "the records stayed for the retry";
}

TEST(RegistryText, StringsAreStoredAsUtf16) {
    // Type 1 is a plain string, stored low byte first with a two-byte zero at the end. U+1F600
    // lies above 0xFFFF and becomes the pair D83D DE00, so the bytes 3D D8 00 DE.
    EXPECT_EQ((RegData{1, {'a', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0}}), StringData("a\xC3\xA9\xF0\x9F\x98\x80"));
    EXPECT_EQ("a\xC3\xA9\xF0\x9F\x98\x80", *StringOf(StringData("a\xC3\xA9\xF0\x9F\x98\x80")));
    EXPECT_EQ("ab", *StringOf(RegData{1, {'a', 0, 'b', 0, 0, 0, 'c', 0}})) << "up to the first zero";
    EXPECT_EQ("ab", *StringOf(RegData{1, {'a', 0, 'b', 0, 'c'}})) << "an odd byte is cut";
    // The type decides, not the bytes: these would read well as type 1.
    EXPECT_FALSE(StringOf(RegData{2, {'a', 0, 0, 0}}));
    EXPECT_FALSE(StringOf(RegData{1, {0x00, 0xDC, 0, 0}})) << "a lone low surrogate";
}

}  // namespace
