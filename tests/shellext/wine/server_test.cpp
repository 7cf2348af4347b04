// The server as COM sees it: creation, the interfaces each class answers,
// unloading, the class objects and aggregation.
#include <gtest/gtest.h>

#include "com_support.h"
#include "pixmoor/version.h"

#include <oleauto.h>

namespace comtest {
namespace {

// Drives the server both through CoCreateInstance and through the exports that LoadedServer hands
// over. The tests cover the interfaces of its objects, when it may be unloaded, its factories and
// aggregation, a registration that must fail, and the version block and type library. Whether it
// may unload is one answer for the whole module, so a reference leaked by one test would upset the
// others. Tests that depend on it therefore ask for S_OK before they create anything or release
// what they hold and ask afterwards.
class ComServer : public ::testing::Test {
protected:
    Apartment apartment;
};

// Asks for both the success code and a pointer, so S_OK with a null result counts as no. The
// reference gained is released on return.
bool Answers(IUnknown* object, REFIID iid) {
    ComPtr<IUnknown> found;
    HRESULT hr = object->QueryInterface(iid, &found);
    return hr == S_OK && found;
}

// Checks the refusals as strictly as the answers. IPersist is expected to be refused by both
// classes, although IPersistFile, which both answer, derives from it.
TEST_F(ComServer, EachClassAnswersItsInterfacesAndNoOthers) {
    struct Expectation {
        const char* what;
        const IID* iid;
        bool extractor;
        bool tip;
    };
    const Expectation table[] = {
        {"IUnknown", &IID_IUnknown, true, true},
        {"IExtractImage", &IID_IExtractImage, true, false},
        {"IExtractImage2", &IID_IExtractImage2, true, false},
        {"IRunnableTask", &IID_IRunnableTask, true, false},
        {"IPersistFile", &IID_IPersistFile, true, true},
        {"IQueryInfo", &IID_IQueryInfo, false, true},
        {"IPersist", &IID_IPersist, false, false},
        {"IDispatch", &IID_IDispatch, false, false},
        {"IClassFactory", &IID_IClassFactory, false, false},
    };
    ComPtr<IUnknown> extractor, tip;
    ASSERT_EQ(S_OK, CoCreateInstance(pixmoor::CLSID_NefExtractor, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                     &extractor));
    ASSERT_EQ(S_OK,
              CoCreateInstance(pixmoor::CLSID_NefTip, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &tip));
    for (const Expectation& e : table) {
        EXPECT_EQ(e.extractor, Answers(extractor.Get(), *e.iid)) << "extractor, " << e.what;
        EXPECT_EQ(e.tip, Answers(tip.Get(), *e.iid)) << "info tip, " << e.what;
    }

    // One identity whichever interface is asked.
    ComPtr<IRunnableTask> task;
    ComPtr<IUnknown> identity;
    ASSERT_EQ(S_OK, extractor->QueryInterface(IID_IRunnableTask, &task));
    ASSERT_EQ(S_OK, task->QueryInterface(IID_IUnknown, &identity));
    // COM promises equal pointers only for IUnknown, so the way back from IRunnableTask has to end
    // at the very pointer the object was created with.
    EXPECT_EQ(extractor.Get(), identity.Get());
}

TEST_F(ComServer, CannotUnloadWhileObjectsLiveOrTheServerIsLocked) {
    Server server = LoadedServer();
    ASSERT_TRUE(server.canUnloadNow && server.getClassObject);
    // The baseline: without it an object left over from elsewhere would make the S_FALSE answers
    // below meaningless.
    ASSERT_EQ(S_OK, server.canUnloadNow()) << "an object of an earlier test is still alive";

    {
        ComPtr<IQueryInfo> tip;
        ASSERT_EQ(S_OK, CreateLoaded(pixmoor::CLSID_NefTip, "", tip, IID_IQueryInfo));
        EXPECT_EQ(S_FALSE, server.canUnloadNow());
        ComPtr<IExtractImage> extractor;
        ASSERT_EQ(S_OK, CreateLoaded(pixmoor::CLSID_NefExtractor, "", extractor));
        // Releases the two objects at different times, to show that the server waits for the last
        // one and not just for the first to go.
        tip.Reset();
        EXPECT_EQ(S_FALSE, server.canUnloadNow()) << "the extractor still lives";
    }
    EXPECT_EQ(S_OK, server.canUnloadNow());

    ComPtr<IClassFactory> factory;
    ASSERT_EQ(S_OK, server.getClassObject(pixmoor::CLSID_NefExtractor, IID_IClassFactory, &factory));
    ASSERT_EQ(S_OK, factory->LockServer(TRUE));
    // The lock belongs to the server and not to the factory that set it, so it must outlast the
    // factory's release.
    factory.Reset();
    EXPECT_EQ(S_FALSE, server.canUnloadNow()) << "LockServer(TRUE) without LockServer(FALSE)";

    // A newly fetched factory undoes the lock the earlier one took.
    ASSERT_EQ(S_OK, server.getClassObject(pixmoor::CLSID_NefExtractor, IID_IClassFactory, &factory));
    factory->LockServer(FALSE);
    factory.Reset();
    EXPECT_EQ(S_OK, server.canUnloadNow());
}

TEST_F(ComServer, ClassObjectsExistOnlyForTheServersClasses) {
    Server server = LoadedServer();
    ASSERT_TRUE(server.getClassObject);
    // {6E0D93B1-4C27-4A8E-B51D-0C7F2A98D623}: one past the decoder.
    const CLSID other = {0x6E0D93B1, 0x4C27, 0x4A8E, {0xB5, 0x1D, 0x0C, 0x7F, 0x2A, 0x98, 0xD6, 0x23}};
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, server.getClassObject(other, IID_IClassFactory, &out));
    // The class here is a known one, so only the null out pointer can be the reason for the
    // refusal.
    EXPECT_EQ(E_POINTER, server.getClassObject(pixmoor::CLSID_NefTip, IID_IClassFactory, nullptr));

    // A factory of its own for each request, each one making objects and
    // keeping the server loaded while it is held.
    ASSERT_EQ(S_OK, server.canUnloadNow()) << "an object of an earlier test is still alive";
    ComPtr<IClassFactory> first, second;
    ASSERT_EQ(S_OK, server.getClassObject(pixmoor::CLSID_NefTip, IID_IClassFactory, &first));
    ASSERT_EQ(S_OK, server.getClassObject(pixmoor::CLSID_NefTip, IID_IUnknown, &second));
    EXPECT_NE(static_cast<IUnknown*>(first.Get()), static_cast<IUnknown*>(second.Get()));
    ComPtr<IUnknown> refused;
    // Asking the factory for an interface of the objects it makes must fail: the factory and its
    // product are separate objects.
    EXPECT_EQ(E_NOINTERFACE, first->QueryInterface(IID_IQueryInfo, &refused));
    EXPECT_EQ(nullptr, refused.Get());
    for (IClassFactory* factory : {first.Get(), second.Get()}) {
        ComPtr<IQueryInfo> tip;
        EXPECT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IQueryInfo, &tip));
        EXPECT_TRUE(tip);
    }
    // Released one at a time, since each factory alone must be enough to keep the server loaded.
    first.Reset();
    EXPECT_EQ(S_FALSE, server.canUnloadNow()) << "the second factory is still held";
    second.Reset();
    EXPECT_EQ(S_OK, server.canUnloadNow());
}

// An outer object that counts the calls its inner object delegates to it.
class Outer final : public IUnknown {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        // Counted ahead of the test for IUnknown, so queries passed on to the inner object count
        // as well.
        ++queries;
        if (IsEqualIID(iid, IID_IUnknown)) {
            *out = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        // Everything else is the inner object's.
        return inner ? inner->QueryInterface(iid, out) : E_NOINTERFACE;
    }
    // A plain counter that deletes nothing, because the object lives on the test's stack. The
    // returned value is the new count, as COM has it.
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++refs); }
    STDMETHODIMP_(ULONG) Release() override { return ULONG(--refs); }

    // The inner object's own IUnknown, held as a raw pointer. The test has to release it by hand,
    // and its calls are not passed to the outer object.
    IUnknown* inner = nullptr;
    // Starts at 1 for the test's own hold, so a balanced run ends at 1 again.
    int refs = 1;
    int queries = 0;
};

// Follows the outer count through an aggregated object's life: 1 after creation, 2 with the
// IPersistFile pointer, 3 with the identity pointer, and back to 1 once both are released.
TEST_F(ComServer, AggregatedObjectsDelegateToTheirOuterObject) {
    Server server = LoadedServer();
    ASSERT_TRUE(server.getClassObject && server.canUnloadNow);
    for (const CLSID* clsid : {&pixmoor::CLSID_NefExtractor, &pixmoor::CLSID_NefTip}) {
        ComPtr<IClassFactory> factory;
        ASSERT_EQ(S_OK, server.getClassObject(*clsid, IID_IClassFactory, &factory));

        Outer outer;
        // A non-null start value, so the null found afterwards proves that the failed call cleared
        // it.
        void* out = reinterpret_cast<void*>(1);
        // An aggregated object may only be created by asking for IUnknown, since the outer object
        // needs the inner one's own IUnknown. A request for another interface has to be refused.
        EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(&outer, IID_IPersistFile, &out));
        EXPECT_EQ(nullptr, out);

        ASSERT_EQ(S_OK, factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)));
        ASSERT_NE(nullptr, outer.inner);
        EXPECT_EQ(1, outer.refs) << "creating the inner object must not count on the outer one";

        IPersistFile* persist = nullptr;
        ASSERT_EQ(S_OK, outer.inner->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)));
        EXPECT_EQ(2, outer.refs) << "the interface's reference belongs to the outer object";
        IUnknown* identity = nullptr;
        ASSERT_EQ(S_OK, persist->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)));
        EXPECT_EQ(static_cast<IUnknown*>(&outer), identity);
        // Only the query made through persist reached the outer object. The one before it went to
        // the inner object's own IUnknown, which answers by itself.
        EXPECT_EQ(1, outer.queries);
        identity->Release();
        persist->Release();
        EXPECT_EQ(1, outer.refs);

        // Let go first, as a factory still held would itself keep the server loaded and hide what
        // the next check is about.
        factory.Reset();
        EXPECT_EQ(S_FALSE, server.canUnloadNow()) << "the aggregated object lives";
        // Zero shows that this was the last reference to the inner object, and the server may go
        // right after it.
        EXPECT_EQ(0u, outer.inner->Release());
        EXPECT_EQ(S_OK, server.canUnloadNow());
    }
}

TEST_F(ComServer, RegistrationFailsForAModulePathOfMaxPathBytes) {
    Server server = LoadedServer();
    ASSERT_NE(nullptr, server.module);
    char original[MAX_PATH + 1] = {};
    ASSERT_GT(GetModuleFileNameA(server.module, original, MAX_PATH), 0u);

    // A copy of the DLL whose full name is exactly 260 bytes long.
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    // GetTempPathA ends its result with a backslash, so none is added.
    std::string folder = std::string(temp) + "pixmoor-long";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string file = "\\Pixmoor.dll";
    // Adds folders of at most 60 letters until folder and file name together reach 260. The file
    // part is 12 characters: from a folder of 40 the steps give 101, 162 and 223, then a last one
    // of 24 letters gives 248, and 248 + 12 = 260.
    while (folder.size() + 1 + file.size() < MAX_PATH) {
        const size_t room = MAX_PATH - (folder.size() + 1 + file.size());
        folder += "\\" + std::string(std::min<size_t>(room, 60), 'd');
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    const std::string copy = folder + file;
    // The length has to be exact, because the test is about the limit itself.
    ASSERT_EQ(size_t(MAX_PATH), copy.size());
    ASSERT_TRUE(CopyFileA(original, copy.c_str(), FALSE)) << copy;

    HMODULE module = LoadLibraryA(copy.c_str());
    if (!module) GTEST_SKIP() << "this system loads no DLL from a path of 260 bytes";
    auto registerServer = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
    ASSERT_NE(nullptr, registerServer);
    // A name of 260 bytes needs 261 with its terminator, one more than MAX_PATH. Registration has
    // to report that and not store a name cut short.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER), registerServer());
    // Unloaded before the delete, since Windows does not delete the file of a loaded DLL.
    FreeLibrary(module);
    DeleteFileA(copy.c_str());

    // Nothing was written: the class still names the original DLL.
    char value[MAX_PATH * 2] = {};
    // Goes in as the size of the buffer in bytes and comes back as the length of the value.
    LONG size = sizeof value;
    ASSERT_EQ(ERROR_SUCCESS,
              RegQueryValueA(HKEY_CLASSES_ROOT, "CLSID\\{6E0D93B1-4C27-4A8E-B51D-0C7F2A98D61E}\\InprocServer32", value,
                             &size));
    // Compared without regard to case, as Windows file names are. This relies on the original DLL
    // having been registered before the test.
    EXPECT_STRCASEEQ(original, value);
}

}  // namespace
}  // namespace comtest

namespace comtest {
namespace {

using win32::Bstr;

std::string VersionString(const std::vector<uint8_t>& block, const char* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueA(block.data(), path.c_str(), &value, &length) || !value) return "<none>";
    return static_cast<const char*>(value);
}

std::string Text(const Bstr& text) { return text.get() ? WideToAnsi(text.get()) : std::string("<none>"); }

TEST_F(ComServer, VersionBlockAndTypeLibraryDescribeTheModule) {
    Server server = LoadedServer();
    ASSERT_NE(nullptr, server.module);
    char path[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameA(server.module, path, MAX_PATH), 0u);

    // The size is 0 when the module has no version resource, which the next line catches.
    std::vector<uint8_t> block(GetFileVersionInfoSizeA(path, nullptr));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, DWORD(block.size()), block.data()));
    EXPECT_EQ("Pixmoor Module", VersionString(block, "FileDescription"));
    EXPECT_EQ(PIXMOOR_VERSION_TEXT, VersionString(block, "FileVersion"));
    EXPECT_EQ("Pixmoor", VersionString(block, "InternalName"));
    EXPECT_EQ("Pixmoor.DLL", VersionString(block, "OriginalFilename"));
    EXPECT_EQ("Pixmoor Module", VersionString(block, "ProductName"));
    EXPECT_EQ(PIXMOOR_VERSION_TEXT, VersionString(block, "ProductVersion"));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    // The path "\\" asks for the fixed part of the block. The result points into the block and
    // must not outlive it.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedSize) && fixed);
    // MAKELONG takes the low word first, so major ends up in the high word: 1 and 0 would give
    // 0x00010000.
    EXPECT_EQ(DWORD(MAKELONG(PIXMOOR_VERSION_MINOR, PIXMOOR_VERSION_MAJOR)), fixed->dwFileVersionMS);
    // Patch is the high word and build the low one, which makes the full order major, minor,
    // patch, build.
    EXPECT_EQ(DWORD(MAKELONG(PIXMOOR_VERSION_BUILD, PIXMOOR_VERSION_PATCH)), fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
    EXPECT_EQ(fixed->dwFileVersionLS, fixed->dwProductVersionLS);

    ComPtr<ITypeLib> library;
#ifdef _WIN64
    // Registered with the classes: version 1.0 of PIXMOORLib.
    ASSERT_EQ(S_OK, LoadRegTypeLib(pixmoor::LIBID_PIXMOORLib, 1, 0, LOCALE_NEUTRAL, &library));
#else
    // The type library's keys are shared by both views of 64-bit Windows:
    // the 64-bit registration writes them. The 32-bit DLL embeds it all the same.
    EXPECT_EQ(TYPE_E_LIBNOTREGISTERED, LoadRegTypeLib(pixmoor::LIBID_PIXMOORLib, 1, 0, LOCALE_NEUTRAL, &library));
    // REGKIND_NONE loads the library without registering it, so the check above still holds on the
    // next run.
    ASSERT_EQ(S_OK, LoadTypeLibEx(win32::AnsiToWide(path).c_str(), REGKIND_NONE, &library));
#endif
    Bstr name, help;
    // The index -1 asks for the library's own name and help text and not for those of a type in
    // it.
    ASSERT_EQ(S_OK, library->GetDocumentation(-1, name.put(), help.put(), nullptr, nullptr));
    EXPECT_EQ("PIXMOORLib", Text(name));
    EXPECT_EQ("Pixmoor 1.0 Type Library", Text(help));
    EXPECT_EQ(2u, library->GetTypeInfoCount());

    ComPtr<ITypeInfo> coclass;
    ASSERT_EQ(S_OK, library->GetTypeInfoOfGuid(pixmoor::CLSID_NefExtractor, &coclass));
    ASSERT_EQ(S_OK, coclass->GetDocumentation(MEMBERID_NIL, name.put(), help.put(), nullptr, nullptr));
    // The comparison is exact, so the capital E in the name is part of what is fixed here, while
    // the help text below spells it differently.
    EXPECT_EQ("NEfExtractor", Text(name));
    EXPECT_EQ("NefExtractor Class", Text(help));

    HREFTYPE ref = 0;
    ComPtr<ITypeInfo> dual;
    // Index 0 is the first interface listed in the coclass. The call gives only a reference
    // number, which GetRefTypeInfo then turns into the type's description.
    ASSERT_EQ(S_OK, coclass->GetRefTypeOfImplType(0, &ref));
    ASSERT_EQ(S_OK, coclass->GetRefTypeInfo(ref, &dual));
    ASSERT_EQ(S_OK, dual->GetDocumentation(MEMBERID_NIL, name.put(), help.put(), nullptr, nullptr));
    EXPECT_EQ("INefExtractor", Text(name));
    EXPECT_EQ("INefExtractor Interface", Text(help));
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(S_OK, dual->GetTypeAttr(&attributes));
    EXPECT_TRUE(IsEqualIID(pixmoor::IID_INefExtractor, attributes->guid));
    EXPECT_TRUE(attributes->wTypeFlags & TYPEFLAG_FDUAL);
    // The attributes belong to the type info that gave them and have to go back to the same one
    // before the pointer is used again for another type.
    dual->ReleaseTypeAttr(attributes);

    // Its vtable half: IDispatch's seven functions and no members of its own.
    ComPtr<ITypeInfo> vtable;
    // For a dual interface the index -1 leads from its dispatch description to the vtable
    // description of the same interface.
    ASSERT_EQ(S_OK, dual->GetRefTypeOfImplType(-1, &ref));
    ASSERT_EQ(S_OK, dual->GetRefTypeInfo(ref, &vtable));
    ASSERT_EQ(S_OK, vtable->GetTypeAttr(&attributes));
    EXPECT_EQ(TKIND_INTERFACE, attributes->typekind);
    EXPECT_EQ(0, attributes->cFuncs);
    // Three functions of IUnknown and four of IDispatch: 56 bytes in a 64-bit build, 28 in a
    // 32-bit one. The zero above counts only functions the interface declares itself.
    EXPECT_EQ(7 * sizeof(void*), attributes->cbSizeVft);
    vtable->ReleaseTypeAttr(attributes);
}

}  // namespace
}  // namespace comtest
