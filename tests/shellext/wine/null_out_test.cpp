// A null out pointer, answered the one way COM's shell interfaces allow:
// E_POINTER, before anything else is looked at (no file is loaded here).
#include <gtest/gtest.h>

#include <propsys.h>
#include <thumbcache.h>

#include <functional>

#include "com_support.h"

namespace comtest {
namespace {

// Creates four COM objects and a class factory from one server, then runs a table of calls that
// pass null where a result should go, expecting E_POINTER from each. The objects are given no
// stream or file first, so an answer about missing content would show the checks in the wrong
// order. Make turns a failed creation into a test failure and a null pointer, which stops the test
// before the table runs.
template <class I>
ComPtr<I> Make(const CLSID& clsid, REFIID iid = __uuidof(I)) {
    ComPtr<I> made;
    // ASSERT_EQ cannot stand here, as it returns without a value. The caller asserts on the
    // returned pointer instead.
    EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, &made));
    return made;
}

TEST(NullOutPointer, ShellInterfacesAnswerEPointer) {
    // Declared first and so destroyed last, after the interface pointers below have been released.
    Apartment apartment;
    ComPtr<IExtractImage2> extractor = Make<IExtractImage2>(pixmoor::CLSID_NefExtractor);
    ComPtr<IQueryInfo> tip = Make<IQueryInfo>(pixmoor::CLSID_NefTip, IID_IQueryInfo);
    ComPtr<IPropertyStore> store = Make<IPropertyStore>(pixmoor::CLSID_NefPropertyStore);
    ComPtr<IThumbnailProvider> provider = Make<IThumbnailProvider>(pixmoor::CLSID_NefThumbnailProvider);
    ASSERT_TRUE(extractor && tip && store && provider);
    const Server server = LoadedServer();
    ASSERT_TRUE(server.getClassObject);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(S_OK, server.getClassObject(pixmoor::CLSID_NefTip, IID_IClassFactory, &factory));

    wchar_t path[MAX_PATH] = {};
    DWORD priority = 0, flags = 0;
    const SIZE box = {96, 96};
    WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
    const PROPERTYKEY anyKey = {};
    struct Case {
        const char* call;
        std::function<HRESULT()> run;
    };
    // Where a call has other arguments they are usable, so E_POINTER can only be owed to the null.
    // GetLocation has three out parameters and gets a row for each.
    const Case cases[] = {
        {"DllGetClassObject", [&] { return server.getClassObject(pixmoor::CLSID_NefTip, IID_IClassFactory, nullptr); }},
        {"IClassFactory::QueryInterface", [&] { return factory->QueryInterface(IID_IUnknown, nullptr); }},
        {"IClassFactory::CreateInstance", [&] { return factory->CreateInstance(nullptr, IID_IQueryInfo, nullptr); }},
        {"object QueryInterface", [&] { return extractor->QueryInterface(IID_IUnknown, nullptr); }},
        {"GetLocation path", [&] { return extractor->GetLocation(nullptr, MAX_PATH, &priority, &box, 24, &flags); }},
        {"GetLocation priority", [&] { return extractor->GetLocation(path, MAX_PATH, nullptr, &box, 24, &flags); }},
        {"GetLocation flags", [&] { return extractor->GetLocation(path, MAX_PATH, &priority, &box, 24, nullptr); }},
        {"Extract", [&] { return extractor->Extract(nullptr); }},
        {"GetDateStamp", [&] { return extractor->GetDateStamp(nullptr); }},
        {"GetInfoTip", [&] { return tip->GetInfoTip(0, nullptr); }},
        {"GetInfoFlags", [&] { return tip->GetInfoFlags(nullptr); }},
        {"IPropertyStore::GetCount", [&] { return store->GetCount(nullptr); }},
        {"IPropertyStore::GetAt", [&] { return store->GetAt(0, nullptr); }},
        {"IPropertyStore::GetValue", [&] { return store->GetValue(anyKey, nullptr); }},
        {"GetThumbnail", [&] { return provider->GetThumbnail(96, nullptr, &alpha); }},
    };
    // EXPECT carries on after a mismatch, so one run names each call that answers wrongly.
    for (const Case& c : cases) EXPECT_EQ(E_POINTER, c.run()) << c.call;
}

}  // namespace
}  // namespace comtest
