// Settings written to the registry before the DLL is loaded. The DLL reads
// them once, when a process loads it, so every case needs a process of its
// own: run_com_tests.sh runs each "InFreshProcess" test alone.
#include <gtest/gtest.h>

#include <cstring>

#include "com_support.h"
#include "support/case_names.h"

namespace comtest {
namespace {

// The path is relative to HKEY_CURRENT_USER. The test creates this key, fills it and deletes it
// again, so the three steps must go on using the same constant.
constexpr char kSettingsKey[] = "software\\brambleco\\pixmoor\\settings";

struct Value {
    const char* name;
    DWORD type;
    std::vector<uint8_t> data;
};

// The bytes go in low byte first, as Windows stores a REG_DWORD: 5 becomes 05 00 00 00.
Value Dword(const char* name, uint32_t v) {
    return {name, REG_DWORD, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}};
}
// The + 1 keeps the terminating zero in the data, as a REG_SZ is stored, so "0" makes two bytes.
Value Text(const char* name, const char* text) {
    std::vector<uint8_t> bytes(text, text + std::strlen(text) + 1);
    return {name, REG_SZ, bytes};
}
// Eight bytes, low byte first. The length alone makes this value differ from a Dword of the same
// number.
Value Qword(const char* name, uint64_t v) {
    std::vector<uint8_t> bytes(8);
    for (int i = 0; i < 8; ++i) bytes[size_t(i)] = uint8_t(v >> (8 * i));
    return {name, REG_QWORD, bytes};
}

// The order of the names matters: Cases() replaces one entry by its index.
std::vector<Value> AllDisplayOff() {
    std::vector<Value> values;
    for (const char* name : {"model", "date", "exposure", "size", "flash", "focallength", "comment", "copyright"})
        values.push_back(Dword(name, 0));
    return values;
}

struct SettingsCase {
    const char* name;
    std::vector<Value> values;
    std::string tip;   // for the file of SettingsNef()
    DWORD cacheFlag;   // what GetLocation adds for caching
};

// Lets gtest print a case by its name when a test fails, instead of dumping the struct's bytes.
std::ostream& operator<<(std::ostream& out, const SettingsCase& c) { return out << c.name; }

fixtures::NefOptions SettingsNef() {
    fixtures::NefOptions options = SampleNef();
    options.copyright = "Jane Doe";
    options.userComment = "first light";
    return options;
}

const std::string kSize = "3008 X 2000 12 bps";
const std::string kDate = "11/21/2004 9:29:12 PM";
const std::string kExposure = "1/60s f4.5 ISO 400";
// Built from the three strings above, so it must stay below them: globals of one file are
// initialised in the order they are written. The user comment is absent because it is off by
// default.
const std::string kDefaultTip = kSize + "\n" + kDate + "\n" + kExposure + " 70mm\nJane Doe\nNIKON D70";

// A case lists just the values it writes; the others keep their defaults. The flash case stores 5,
// so a value other than 1 must count as on too, and the focal length then moves from the exposure
// line to the flash line.
std::vector<SettingsCase> Cases() {
    std::vector<Value> onlyFocal = AllDisplayOff();
    // Index 5 is "focallength" in AllDisplayOff(), counting from "model" at 0.
    onlyFocal[5] = Dword("focallength", 1);
    return {
        {"flash_on", {Dword("flash", 5)}, kSize + "\n" + kDate + "\n" + kExposure + "\nFlash 70mm\nJane Doe\nNIKON D70",
         IEIFLAG_CACHE},
        {"cache_off", {Dword("cache", 0)}, kDefaultTip, 0},
        {"comment_on_copyright_off", {Dword("comment", 1), Dword("copyright", 0)},
         kSize + "\n" + kDate + "\n" + kExposure + " 70mm\nfirst light\nNIKON D70", IEIFLAG_CACHE},
        // A REG_SZ "0" is the bytes 0x30 0x00: not zero, so shown.
        {"date_as_text_zero", {Text("date", "0")}, kDefaultTip, IEIFLAG_CACHE},
        {"date_as_empty_text", {Text("date", "")}, kSize + "\n" + kExposure + " 70mm\nJane Doe\nNIKON D70",
         IEIFLAG_CACHE},
        // Eight bytes do not fit the four offered: the default (shown).
        {"model_as_qword_zero", {Qword("model", 0)}, kDefaultTip, IEIFLAG_CACHE},
        {"display_all_off", AllDisplayOff(), "", IEIFLAG_CACHE},
        {"only_focal_length", onlyFocal, " 70mm", IEIFLAG_CACHE},
    };
}

class TipSettingsInFreshProcess : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(TipSettingsInFreshProcess, TakeEffectWhenTheDllLoads) {
    if (ServerIsLoaded()) GTEST_SKIP() << "Pixmoor.dll is loaded already; run this test in a process of its own";
    const SettingsCase& c = GetParam();

    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &key, nullptr));
    // Type and length are written just as the case gives them, because some cases depend on a type
    // or size other than a REG_DWORD's.
    for (const Value& v : c.values) {
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, v.name, 0, v.type, v.data.data(), DWORD(v.data.size())));
    }
    RegCloseKey(key);

    // The values must be in the registry and the key closed by now, since the calls below are the
    // ones that load the DLL.
    Apartment apartment;
    fixtures::TempFile file(fixtures::MakeNef(SettingsNef()));
    HRESULT hr = E_FAIL;
    const std::string tip = InfoTip(file.path(), &hr);

    ComPtr<IExtractImage2> extractor;
    ASSERT_EQ(S_OK, CreateLoaded(pixmoor::CLSID_NefExtractor, file.path(), extractor));
    wchar_t path[MAX_PATH];
    // The flags start at 0, so the bits compared below come from GetLocation.
    DWORD priority = 0, flags = 0;
    extractor->GetLocation(path, MAX_PATH, &priority, nullptr, 24, &flags);
    FILETIME stamp = {};
    const HRESULT stampResult = extractor->GetDateStamp(&stamp);
    extractor.Reset();

    // Later processes of this prefix start from the defaults again.
    RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKey);

    EXPECT_EQ(S_OK, hr);
    EXPECT_EQ(c.tip, tip);
    // 0x0180 is expected with and without caching. IEIFLAG_CACHE is 2, so the flags are 0x0182
    // with caching and 0x0180 without.
    EXPECT_EQ(0x0180u | c.cacheFlag, flags);
    // With caching off there is no stamp to compare a cached picture with, and the extractor says
    // so with S_FALSE, which is still a success code.
    EXPECT_EQ(c.cacheFlag ? S_OK : S_FALSE, stampResult);
}

INSTANTIATE_TEST_SUITE_P(Registry, TipSettingsInFreshProcess, ::testing::ValuesIn(Cases()),
                         testsupport::ByName());

}  // namespace
}  // namespace comtest
