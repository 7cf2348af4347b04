// Files named outside any ANSI code page, and past MAX_PATH, handed over as
// the shell hands them (UTF-16): every handler gives what it gives for the
// same bytes under a plain name.
#include <gtest/gtest.h>

#include <propsys.h>

#include <string>
#include <vector>

#include "com_support.h"
#include "support/wide_files.h"

namespace comtest {
namespace {

using testsupport::ScriptNames;
using testsupport::WideFolder;

// UTF-8 can hold names in every script, so the trace of a failing case still tells which name it
// was.
std::string Narrow(const std::wstring& name) { return win32::WideToUtf8(name); }

// What the handlers gave for one path, filled in by Look. Each result starts as E_FAIL, so a step
// that was never reached counts as failed. The property values belong to this object, and its
// destructor frees the strings they hold.
struct Seen {
    Picture small, large;  // the extractor's 96 and 256 pixel thumbnails
    HRESULT smallResult = E_FAIL, largeResult = E_FAIL;
    std::string tip;
    HRESULT tipResult = E_FAIL;
    Picture provided;  // the provider's 256 pixel picture
    HRESULT providedResult = E_FAIL;
    std::vector<std::pair<PROPERTYKEY, PROPVARIANT>> properties;
    HRESULT storeResult = E_FAIL;

    ~Seen() {
        for (auto& p : properties) PropVariantClear(&p.second);
    }
};

Picture Extracted(const std::wstring& path, int box, HRESULT& result) {
    shellclient::Extraction e = shellclient::ExtractThumbnail(path, box, box);
    result = e.extracted;
    // The pixels are copied out while e still holds the bitmap.
    return ReadBitmap(e.bitmap.get());
}

// Asks the extractor, the info tip, the thumbnail provider and the property store in turn about
// one path. If no stream opens, it stops before the last two, and storeResult keeps its E_FAIL.
void Look(const std::wstring& path, Seen& seen) {
    seen.small = Extracted(path, 96, seen.smallResult);
    seen.large = Extracted(path, 256, seen.largeResult);
    const shellclient::InfoTip tip = shellclient::QueryInfoTip(path);
    seen.tip = tip.text;
    seen.tipResult = tip.result;

    ComPtr<IStream> stream;
    seen.providedResult = shellclient::OpenFileStream(path, stream);
    if (FAILED(seen.providedResult)) return;
    shellclient::ProviderThumbnail provided = shellclient::ProvideThumbnail(stream.Get(), 256);
    seen.providedResult = provided.result;
    seen.provided = ReadBitmap(provided.bitmap.get());

    // A second stream lets the store start at the head of the file, wherever the provider left the
    // first one.
    ComPtr<IStream> again;
    ComPtr<IInitializeWithStream> init;
    seen.storeResult = shellclient::OpenFileStream(path, again);
    if (SUCCEEDED(seen.storeResult))
        seen.storeResult = shellclient::CreateOnStream(pixmoor::CLSID_NefPropertyStore, again.Get(), init);
    ComPtr<IPropertyStore> store;
    if (FAILED(seen.storeResult) || FAILED(init.As(&store))) return;
    DWORD count = 0;
    store->GetCount(&count);
    for (DWORD i = 0; i < count; ++i) {
        PROPERTYKEY key{};
        PROPVARIANT value;
        PropVariantInit(&value);
        store->GetAt(i, &key);
        store->GetValue(key, &value);
        // The plain copy hands the value over to seen, so it must not be cleared here: that would
        // free a string seen still points to.
        seen.properties.emplace_back(key, value);
    }
}

// The types the store hands out, compared by value.
bool SameValue(const PROPVARIANT& a, const PROPVARIANT& b) {
    // Strings are compared by their text, with null equal to empty, and doubles exactly, since the
    // same bytes must give the same number. A type without a case, VT_EMPTY included, counts as
    // different, so a new type in the store needs a case here.
    if (a.vt != b.vt) return false;
    switch (a.vt) {
        case VT_LPWSTR: return std::wstring(a.pwszVal ? a.pwszVal : L"") == std::wstring(b.pwszVal ? b.pwszVal : L"");
        case VT_UI1: return a.bVal == b.bVal;
        case VT_UI2: return a.uiVal == b.uiVal;
        case VT_UI4: return a.ulVal == b.ulVal;
        case VT_R8: return a.dblVal == b.dblVal;
        case VT_FILETIME:
            return a.filetime.dwLowDateTime == b.filetime.dwLowDateTime &&
                   a.filetime.dwHighDateTime == b.filetime.dwHighDateTime;
        default: return false;
    }
}

// Sameness alone is not enough, as two equal failures would pass, so the actual results must also
// be S_OK and the small picture not empty.
void ExpectSame(const Seen& expected, const Seen& actual) {
    EXPECT_EQ(S_OK, actual.smallResult);
    EXPECT_EQ(S_OK, actual.largeResult);
    EXPECT_GT(actual.small.width, 0);
    EXPECT_TRUE(expected.small == actual.small) << "96 pixel thumbnail";
    EXPECT_TRUE(expected.large == actual.large) << "256 pixel thumbnail";
    EXPECT_EQ(S_OK, actual.tipResult);
    EXPECT_EQ(expected.tip, actual.tip);
    EXPECT_EQ(S_OK, actual.providedResult);
    EXPECT_TRUE(expected.provided == actual.provided) << "provider's picture";
    EXPECT_EQ(S_OK, actual.storeResult);
    // Guards the indexing below. The pairs are compared place by place, so the order of the
    // properties counts as well.
    ASSERT_EQ(expected.properties.size(), actual.properties.size());
    for (size_t i = 0; i < actual.properties.size(); ++i) {
        EXPECT_TRUE(IsEqualPropertyKey(expected.properties[i].first, actual.properties[i].first)) << i;
        EXPECT_TRUE(SameValue(expected.properties[i].second, actual.properties[i].second)) << i;
    }
}

class Names : public ::testing::Test {
protected:
    Apartment apartment;
    WideFolder folder;
    // Made once per test and written under each name, so that any difference seen comes from the
    // name.
    const fixtures::Bytes file = fixtures::MakeNef(SampleNef());

    Seen Plain() {
        WideFolder plain(L"plain");
        Seen seen;
        Look(plain.Write(L"plain.nef", file), seen);
        // Reports a broken baseline as such, before it shows up as a difference under the other
        // names.
        EXPECT_EQ(S_OK, seen.largeResult) << "the plain name itself";
        return seen;
    }
};

TEST_F(Names, EveryScriptInAFolderOfAnotherGivesWhatThePlainNameGives) {
    const Seen plain = Plain();
    // Keeps the comparison of properties from passing over an empty or nearly empty list.
    ASSERT_GT(plain.properties.size(), 10u);
    for (const std::wstring& name : ScriptNames()) {
        SCOPED_TRACE(Narrow(name));
        const std::wstring path = folder.Write(name, file);
        ASSERT_FALSE(path.empty());
        // A new object for each name, because Look appends to the properties.
        Seen seen;
        Look(path, seen);
        ExpectSame(plain, seen);
    }
}

TEST_F(Names, ANamePastMaxPathOpensToo) {
    const Seen plain = Plain();
    const std::wstring path = folder.Write(ScriptNames()[0], file, folder.Deep(3));
    ASSERT_FALSE(path.empty());
    // Without this the test could pass on a path of ordinary length and prove nothing.
    ASSERT_GT(path.size(), size_t(MAX_PATH));
    Seen seen;
    Look(path, seen);
    ExpectSame(plain, seen);
}

// What is not there is said to be not there, under any name.
TEST_F(Names, AMissingFileFails) {
    // The folder exists and only the file was never written, hence ERROR_FILE_NOT_FOUND and not
    // ERROR_PATH_NOT_FOUND.
    const std::wstring path = folder.path() + L"\\" + ScriptNames()[2];
    Seen seen;
    Look(path, seen);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), seen.smallResult);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), seen.largeResult);
    EXPECT_EQ(0, seen.large.width);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), seen.tipResult);
    EXPECT_EQ("", seen.tip);
    EXPECT_TRUE(FAILED(seen.providedResult)) << "no stream over a missing file";
}

}  // namespace
}  // namespace comtest
