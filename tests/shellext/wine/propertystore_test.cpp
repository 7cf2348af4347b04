// The property handler through CoCreateInstance and a stream, as the shell
// and the search indexer use it.
#include <gtest/gtest.h>

#include <propsys.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "com_support.h"
#include "support/camera_files.h"
#include "test_stream.h"

namespace comtest {
namespace {

namespace fs = std::filesystem;

// The published keys, written out here on their own so that a slip in the
// server's table shows.
struct KnownKey {
    const char* name;
    const wchar_t* fmtid;
    DWORD pid;
};
const KnownKey kKnownKeys[] = {
    {"CameraManufacturer", L"{14B81DA1-0135-4D31-96D9-6CBFC9671A99}", 271},
    {"CameraModel", L"{14B81DA1-0135-4D31-96D9-6CBFC9671A99}", 272},
    {"DateTaken", L"{14B81DA1-0135-4D31-96D9-6CBFC9671A99}", 36867},
    {"ExposureTime", L"{14B81DA1-0135-4D31-96D9-6CBFC9671A99}", 33434},
    {"ExposureTimeNumerator", L"{257E44E2-9031-4323-AC38-85C552871B2E}", 100},
    {"ExposureTimeDenominator", L"{55E98597-AD16-42E0-B624-21599A199838}", 100},
    {"FNumber", L"{14B81DA1-0135-4D31-96D9-6CBFC9671A99}", 33437},
    {"FNumberNumerator", L"{1B97738A-FDFC-462F-9D93-1957E08BE90C}", 100},
    {"FNumberDenominator", L"{E92A2496-223B-4463-A4E3-30EABBA79D80}", 100},
    {"ISOSpeed", L"{14B81DA1-0135-4D31-96D9-6CBFC9671A99}", 34855},
    {"FocalLength", L"{14B81DA1-0135-4D31-96D9-6CBFC9671A99}", 37386},
    {"Flash", L"{14B81DA1-0135-4D31-96D9-6CBFC9671A99}", 37385},
    {"Orientation", L"{14B81DA1-0135-4D31-96D9-6CBFC9671A99}", 274},
    {"HorizontalSize", L"{6444048F-4C8B-11D1-8B70-080036B11A03}", 3},
    {"VerticalSize", L"{6444048F-4C8B-11D1-8B70-080036B11A03}", 4},
    {"Dimensions", L"{6444048F-4C8B-11D1-8B70-080036B11A03}", 13},
    {"Copyright", L"{64440492-4C8B-11D1-8B70-080036B11A03}", 11},
    {"Comment", L"{F29F85E0-4FF9-1068-AB91-08002B27B3D9}", 6},
};

// Looks a key up by name and parses its GUID text on each call. An unknown name is a mistake in
// the test itself: it is reported as a failure, and a zeroed key lets the caller run on.
PROPERTYKEY KeyNamed(const std::string& name) {
    for (const KnownKey& k : kKnownKeys) {
        if (name == k.name) {
            PROPERTYKEY key{};
            CLSIDFromString(k.fmtid, &key.fmtid);
            key.pid = k.pid;
            return key;
        }
    }
    ADD_FAILURE() << "no key " << name;
    return PROPERTYKEY{};
}

std::string NameOf(const PROPERTYKEY& key) {
    for (const KnownKey& k : kKnownKeys) {
        const PROPERTYKEY known = KeyNamed(k.name);
        // Both halves must match. Four of the known keys share pid 100 and differ only in their
        // fmtid, while the camera keys share one fmtid and differ only in pid.
        if (IsEqualGUID(known.fmtid, key.fmtid) && known.pid == key.pid) return k.name;
    }
    // A key outside the table does not fail here. It turns up as "unknown=..." in the enumerated
    // list, where the comparison with the expected values shows it.
    return "unknown";
}

// A value as "type value" text.
std::string Show(const PROPVARIANT& v) {
    char text[64];
    // The type is part of the text, so a right number in the wrong variant type still fails a
    // comparison: "u16 200" is not "u32 200".
    switch (v.vt) {
        case VT_EMPTY: return "empty";
        case VT_LPWSTR: return "text " + WideToAnsi(v.pwszVal ? v.pwszVal : L"");
        case VT_UI1: std::snprintf(text, sizeof text, "byte %u", unsigned(v.bVal)); return text;
        case VT_UI2: std::snprintf(text, sizeof text, "u16 %u", unsigned(v.uiVal)); return text;
        case VT_UI4: std::snprintf(text, sizeof text, "u32 %lu", static_cast<unsigned long>(v.ulVal)); return text;
        // Ten significant digits hide the rounding noise of a division: 10/2500 prints as 0.004
        // and 56/10 as 5.6.
        case VT_R8: std::snprintf(text, sizeof text, "double %.10g", v.dblVal); return text;
        case VT_FILETIME: {
            // UTC, shown in the machine's zone as Explorer shows it: the
            // camera's own clock again.
            SYSTEMTIME utc{}, t{};
            FileTimeToSystemTime(&v.filetime, &utc);
            // A null zone means the machine's current one, and the offset is chosen by the rules
            // for the date being converted, not for today.
            SystemTimeToTzSpecificLocalTime(nullptr, &utc, &t);
            std::snprintf(text, sizeof text, "time %04u:%02u:%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay,
                          t.wHour, t.wMinute, t.wSecond);
            return text;
        }
        default: std::snprintf(text, sizeof text, "vt %u", unsigned(v.vt)); return text;
    }
}

// Keeps two outcomes apart: "failed" is an error code from GetValue, "empty" is a success that
// carries no value, which is how the store answers for a key the file lacks.
std::string Value(IPropertyStore* store, const PROPERTYKEY& key) {
    PROPVARIANT v;
    PropVariantInit(&v);
    const HRESULT hr = store->GetValue(key, &v);
    std::string text = SUCCEEDED(hr) ? Show(v) : "failed";
    // Show has already copied the text into a std::string, so the variant and the string it may
    // own can be freed before returning.
    PropVariantClear(&v);
    return text;
}

// Every property the store enumerates, "Name=type value", in its order.
std::vector<std::string> Enumerate(IPropertyStore* store) {
    std::vector<std::string> out;
    DWORD count = 0;
    EXPECT_EQ(S_OK, store->GetCount(&count));
    for (DWORD i = 0; i < count; ++i) {
        PROPERTYKEY key{};
        EXPECT_EQ(S_OK, store->GetAt(i, &key));
        out.push_back(NameOf(key) + "=" + Value(store, key));
    }
    // Filled with non-zero values first, so that the checks below can tell a key the store zeroed
    // from one it left alone.
    PROPERTYKEY past{};
    past.pid = 7;
    past.fmtid.Data1 = 7;
    // Valid indexes run from 0 to count - 1, so count itself is the first one that must be
    // refused. An empty store is tested the same way, with index 0.
    EXPECT_EQ(E_INVALIDARG, store->GetAt(count, &past));
    EXPECT_EQ(0u, past.pid);
    EXPECT_TRUE(IsEqualGUID(GUID_NULL, past.fmtid)) << "past the end, the key is zeroed";
    return out;
}

// The store's properties of a file, or {"Initialize failed"}.
std::vector<std::string> Properties(const fixtures::Bytes& file, const StreamFaults& faults = {},
                                    HRESULT* result = nullptr) {
    ComPtr<IInitializeWithStream> init;
    const HRESULT hr = CreateOnStream(pixmoor::CLSID_NefPropertyStore, file, init, faults);
    // Handed out before the early return, because the "Initialize failed" entry no longer says
    // which error it was.
    if (result) *result = hr;
    if (FAILED(hr)) return {"Initialize failed"};
    ComPtr<IPropertyStore> store;
    EXPECT_EQ(S_OK, init->QueryInterface(IID_IPropertyStore, &store));
    // The EXPECT above does not stop the function, so a store that could not be had gives an empty
    // list and not a call through null.
    return store ? Enumerate(store.Get()) : std::vector<std::string>{};
}

class PropertyStore : public ::testing::Test {
protected:
    // A member of the fixture, so it is there before the test body starts and outlives the
    // interface pointers the body holds.
    Apartment apartment;
};

// Writes the same facts in both byte orders and expects one identical list. Comparing whole
// vectors checks the names, types, values and order, and that nothing extra is enumerated.
TEST_F(PropertyStore, TypedValuesOfACameraFileInBothByteOrders) {
    for (fixtures::ByteOrder order : {fixtures::ByteOrder::Big, fixtures::ByteOrder::Little}) {
        SCOPED_TRACE(order == fixtures::ByteOrder::Big ? "MM" : "II");
        fixtures::NefOptions o = SampleNef();
        o.order = order;
        o.orientation = 6;
        // One rational feeds three properties: the quotient 0.004 and its two parts as stored, 10
        // and 2500, not reduced to 1/250.
        o.exposureTime = {10, 2500};
        o.fNumber = {56, 10};
        o.focalLength = {500, 10};
        // 0x19 is 25 in decimal, the "byte 25" expected below.
        o.flash = 0x19;
        o.iso = 100;
        // Differs from the plain ISO of 100 on purpose: the expected 200 shows that the maker
        // note's value wins when both are present.
        o.makerNoteIso = 200;
        o.dateTimeOriginal = "2005:06:15 14:03:27";
        o.copyright = "Someone";
        o.userComment = "hello";
        const std::vector<std::string> expected = {
            "CameraManufacturer=text NIKON CORPORATION",
            "CameraModel=text NIKON D70",
            "DateTaken=time 2005:06:15 14:03:27",
            "ExposureTime=double 0.004",
            "ExposureTimeNumerator=u32 10",
            "ExposureTimeDenominator=u32 2500",
            "FNumber=double 5.6",
            "FNumberNumerator=u32 56",
            "FNumberDenominator=u32 10",
            "ISOSpeed=u16 200",
            "FocalLength=double 50",
            "Flash=byte 25",
            "Orientation=u16 6",
            "HorizontalSize=u32 3008",
            "VerticalSize=u32 2000",
            "Dimensions=text 3008 x 2000",
            "Copyright=text Someone",
            "Comment=text hello",
        };
        EXPECT_EQ(Properties(fixtures::MakeNef(o)), expected);
    }
}

// Without the EXIF directory the exposure values vanish from the list altogether, but a date is
// still found, along with make, model and size. Orientation 0 is likewise left out and not shown
// as a value.
TEST_F(PropertyStore, AFileWithoutExifGivesOnlyWhatItHas) {
    fixtures::NefOptions o = SampleNef();
    o.exif = false;
    o.orientation = 0;
    const std::vector<std::string> expected = {
        "CameraManufacturer=text NIKON CORPORATION",
        "CameraModel=text NIKON D70",
        "DateTaken=time 2004:11:21 21:29:12",
        "HorizontalSize=u32 3008",
        "VerticalSize=u32 2000",
        "Dimensions=text 3008 x 2000",
    };
    EXPECT_EQ(Properties(fixtures::MakeNef(o)), expected);
    // Not TIFF-structured at all: not ours, as the system's handlers say it.
    HRESULT hr = S_OK;
    // Only the error code matters here, so the returned list is dropped.
    Properties(fixtures::Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}, {}, &hr);
    EXPECT_EQ(WINCODEC_ERR_UNKNOWNIMAGEFORMAT, hr);
}

// The content decides how a file is read, not its name: the stream holds a JPEG, and its EXIF
// values come out under the same keys and types as those of a NEF.
TEST_F(PropertyStore, AJpegNamedNefGivesItsExifValues) {
    const std::vector<std::string> expected = {
        "CameraManufacturer=text NIKON CORPORATION",
        "CameraModel=text NIKON D70s",
        "DateTaken=time 2006:05:04 10:20:30",
        "ExposureTime=double 0.008",
        "ExposureTimeNumerator=u32 1",
        "ExposureTimeDenominator=u32 125",
        "FNumber=double 8",
        "FNumberNumerator=u32 80",
        "FNumberDenominator=u32 10",
        "ISOSpeed=u16 200",
        "FocalLength=double 50",
        "Flash=byte 0",
        "Orientation=u16 6",
        "HorizontalSize=u32 640",
        "VerticalSize=u32 424",
        "Dimensions=text 640 x 424",
    };
    EXPECT_EQ(Properties(fixtures::MakeJpegFile(fixtures::JpegFileOptions())), expected);
    fixtures::JpegFileOptions plain;
    // With no EXIF the size must still be given, so it cannot depend on those tags.
    plain.exif = false;
    EXPECT_EQ(Properties(fixtures::MakeJpegFile(plain)),
              (std::vector<std::string>{"HorizontalSize=u32 640", "VerticalSize=u32 424", "Dimensions=text 640 x 424"}));
}

// Follows one store through its life: a second Initialize is refused and leaves the first file in
// place, writing is refused, and absent keys read as empty. A second, fresh object then tries out
// the arguments of Initialize.
TEST_F(PropertyStore, ReadOnlyInitialisedOnceAndEmptyForAbsentKeys) {
    ComPtr<IInitializeWithStream> init;
    fixtures::NefOptions o = SampleNef();
    o.exif = false;
    ASSERT_EQ(S_OK, CreateOnStream(pixmoor::CLSID_NefPropertyStore, fixtures::MakeNef(o), init));
    ComPtr<IStream> again;
    // This second file does have an FNumber and the first has none, so reading FNumber afterwards
    // tells which of them the store holds.
    MakeStream(fixtures::MakeNef(SampleNef()), again);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED), init->Initialize(again.Get(), STGM_READ));

    ComPtr<IPropertyStore> store;
    ASSERT_EQ(S_OK, init->QueryInterface(IID_IPropertyStore, &store));
    EXPECT_EQ("empty", Value(store.Get(), KeyNamed("FNumber")));  // the first file's, which has no EXIF
    PROPVARIANT v;
    PropVariantInit(&v);
    // The same type the store gives for ISOSpeed, so the refusal cannot be blamed on a type
    // mismatch. A VT_UI2 owns no memory and needs no clearing.
    v.vt = VT_UI2;
    v.uiVal = 800;
    EXPECT_EQ(STG_E_ACCESSDENIED, store->SetValue(KeyNamed("ISOSpeed"), v));
    EXPECT_EQ(STG_E_ACCESSDENIED, store->Commit());

    ComPtr<IPropertyStoreCapabilities> caps;
    ASSERT_EQ(S_OK, init->QueryInterface(IID_IPropertyStoreCapabilities, &caps));
    // S_FALSE is a success code that means "no" here, so SUCCEEDED could not tell it from S_OK.
    EXPECT_EQ(S_FALSE, caps->IsPropertyWritable(KeyNamed("CameraModel")));

    ComPtr<IPersistFile> file;
    EXPECT_EQ(E_NOINTERFACE, init->QueryInterface(IID_IPersistFile, &file));
    ComPtr<IInitializeWithStream> fresh;
    ASSERT_EQ(S_OK, CoCreateInstance(pixmoor::CLSID_NefPropertyStore, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IInitializeWithStream, &fresh));
    // A refused null stream must not count as the one allowed initialisation: the same object is
    // initialised with success at the end of this test.
    EXPECT_EQ(E_INVALIDARG, fresh->Initialize(nullptr, STGM_READ));

    // A read-only handler refuses every mode that would write, and stays
    // ready for a reading one.
    ComPtr<IStream> file2;
    MakeStream(fixtures::MakeNef(SampleNef()), file2);
    // The modes come with and without sharing bits, so the access part has to be judged on its
    // own. Comparing the whole value with STGM_WRITE would let the last one through.
    for (DWORD mode : {DWORD(STGM_READWRITE), DWORD(STGM_WRITE), DWORD(STGM_READWRITE | STGM_SHARE_EXCLUSIVE),
                       DWORD(STGM_WRITE | STGM_SHARE_DENY_NONE)})
        EXPECT_EQ(STG_E_ACCESSDENIED, fresh->Initialize(file2.Get(), mode)) << std::hex << mode;
    // Sharing bits beside STGM_READ are no reason to refuse, and the four refusals before must
    // have left the object unused.
    EXPECT_EQ(S_OK, fresh->Initialize(file2.Get(), STGM_READ | STGM_SHARE_DENY_WRITE));
}

// Registered "Both", the indexer calls one store from several threads at
// once; every thread sees the whole, same store.
TEST(PropertyStoreThreads, OneStoreFromManyThreadsAtOnce) {
    // In the multithreaded apartment, on threads of its own, as the indexer.
    std::thread owner([] {
        // The assertions in here return from the lambda only, not from the test.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        {
            // The inner block ends before CoUninitialize, so both interface pointers are released
            // while COM is still up on this thread.
            ComPtr<IInitializeWithStream> init;
            ASSERT_EQ(S_OK, CreateOnStream(pixmoor::CLSID_NefPropertyStore, fixtures::MakeNef(SampleNef()), init));
            ComPtr<IPropertyStore> store;
            ASSERT_EQ(S_OK, init.As(&store));
            const std::vector<std::string> expected = Enumerate(store.Get());
            ASSERT_EQ(expected.size(), 16u);
            constexpr int kThreads = 8;
            // One counter for each thread, so the threads write to separate elements and need no
            // lock.
            std::vector<int> mismatches(kThreads, 0);
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t) {
                threads.emplace_back([&, t] {
                    // The workers join the same multithreaded apartment, which is what lets them
                    // call the store pointer directly, without marshalling.
                    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
                    // Eight threads with 50 rounds each make 400 full enumerations, each compared
                    // with the one taken before the threads started.
                    for (int round = 0; round < 50; ++round)
                        if (Enumerate(store.Get()) != expected) ++mismatches[size_t(t)];
                    CoUninitialize();
                });
            }
            // Joining comes before the counters are read and before the store they use is
            // released.
            for (std::thread& th : threads) th.join();
            for (int t = 0; t < kThreads; ++t) EXPECT_EQ(0, mismatches[size_t(t)]) << "thread " << t;
        }
        CoUninitialize();
    });
    owner.join();
}

// Streams as a damaged disk or a network share may give them.
TEST_F(PropertyStore, FaultyStreamsGiveAFailureOrFewerProperties) {
    const fixtures::Bytes file = fixtures::MakeNef(SampleNef());
    const std::vector<std::string> whole = Properties(file);
    ASSERT_EQ(whole.size(), 16u);  // everything but copyright and comment

    StreamFaults shortReads;
    // Short reads are no error and no end of file. The reader has to keep asking, and the result
    // must equal that of the undisturbed stream.
    shortReads.maxRead = 7;
    EXPECT_EQ(Properties(file, shortReads), whole);

    StreamFaults statFails;
    // Without the stream's statistics Initialize must fail outright and not return a store with
    // guessed contents.
    statFails.statFails = true;
    HRESULT hr = S_OK;
    Properties(file, statFails, &hr);
    EXPECT_TRUE(FAILED(hr));

    // For these three a failure and a partial result are both allowed. What is ruled out is a
    // success code other than S_OK, or more properties than the intact file has.
    StreamFaults cases[3];
    cases[0].failFrom = file.size() / 2;     // fails mid-read
    cases[1].statSize = file.size() * 4;     // shorter than it says
    cases[2].statSize = file.size() / 3;     // longer than it says
    for (const StreamFaults& faults : cases) {
        const std::vector<std::string> got = Properties(file, faults, &hr);
        EXPECT_TRUE(hr == S_OK || FAILED(hr)) << std::hex << hr;
        // A failed Initialize passes this too, since its list holds the single entry "Initialize
        // failed".
        EXPECT_LE(got.size(), whole.size());
    }
}

// DateTaken under the zone the run was started in (run_com_tests.sh zones
// sets TZ, restarts the wineserver and names the zone in
// PIXMOOR_TEST_ZONE): UTC by that zone's rules for the date itself, a
// November and a July date each with its own offset.
TEST(ZoneDates, DateTakenIsUtcByTheZonesRulesForThatDate) {
    char zone[64] = {};
    // Zero means the variable is unset or empty. An ordinary run of the tests therefore skips this
    // one.
    if (!GetEnvironmentVariableA("PIXMOOR_TEST_ZONE", zone, sizeof zone))
        GTEST_SKIP() << "run by run_com_tests.sh zones, which names the zone";
    // New York in November is 300 minutes behind UTC, so 21:29:12 becomes 02:29:12 on the next
    // day. In July daylight saving makes it 240, giving 01:29:12. Tokyo is 540 ahead all year,
    // giving 12:29:12 for both dates.
    const struct {
        const char* zone;
        LONG bias;  // minutes west of UTC, as the system reports the zone
        const char* november;
        const char* july;
    } kZones[] = {
        {"America/New_York", 300, "2004:11:22 02:29:12", "2005:07:05 01:29:12"},
        {"Asia/Tokyo", -540, "2004:11:21 12:29:12", "2005:07:04 12:29:12"},
        {"UTC", 0, "2004:11:21 21:29:12", "2005:07:04 21:29:12"},
    };
    const auto* expected = std::find_if(std::begin(kZones), std::end(kZones),
                                        [&](const auto& z) { return std::string(z.zone) == zone; });
    ASSERT_NE(expected, std::end(kZones)) << "no expectations for " << zone;
    TIME_ZONE_INFORMATION info{};
    GetTimeZoneInformation(&info);
    // Bias is the zone's base offset without daylight saving, so New York reports 300 in summer as
    // well and the check does not depend on the day of the run.
    ASSERT_EQ(expected->bias, info.Bias) << "the system is not in " << zone << " (was the wineserver restarted?)";

    Apartment apartment;
    const struct {
        const char* camera;
        const char* utc;
    } dates[] = {{"2004:11:21 21:29:12", expected->november}, {"2005:07:04 21:29:12", expected->july}};
    for (const auto& d : dates) {
        SCOPED_TRACE(d.camera);
        fixtures::NefOptions o = SampleNef();
        o.dateTimeOriginal = d.camera;
        ComPtr<IInitializeWithStream> init;
        ASSERT_EQ(S_OK, CreateOnStream(pixmoor::CLSID_NefPropertyStore, fixtures::MakeNef(o), init));
        ComPtr<IPropertyStore> store;
        ASSERT_EQ(S_OK, init.As(&store));
        PROPVARIANT v;
        PropVariantInit(&v);
        ASSERT_EQ(S_OK, store->GetValue(KeyNamed("DateTaken"), &v));
        // The type is settled first, because filetime is one member of a union and means nothing
        // under another type.
        ASSERT_EQ(VT_FILETIME, v.vt);
        SYSTEMTIME utc{};
        FileTimeToSystemTime(&v.filetime, &utc);
        char text[32];
        std::snprintf(text, sizeof text, "%04u:%02u:%02u %02u:%02u:%02u", utc.wYear, utc.wMonth, utc.wDay, utc.wHour,
                      utc.wMinute, utc.wSecond);
        EXPECT_EQ(std::string(text), d.utc);
        // Shown in the zone again, as Explorer shows it: the camera's clock.
        EXPECT_EQ(Value(store.Get(), KeyNamed("DateTaken")), std::string("time ") + d.camera);
    }
}

fs::path Corpus() { return fs::path(PIXMOOR_CORPUS_DIR); }

// The corpus table's facts (support/camera_files.h). The D5000 and E950
// record their ISO only in the EXIF directory.
TEST_F(PropertyStore, CameraWrittenTiffsGiveTheFactsOfTheirTable) {
    PM_SKIP_WITHOUT_CAMERA_FILES();
    for (const testsupport::CameraFile& r : testsupport::kCameraFiles) {
        SCOPED_TRACE(r.file);
        const fixtures::Bytes tiff = testsupport::CameraTiff(r);
        // Stops on an empty file here, so that it is not mistaken for a fault of the property
        // handler.
        ASSERT_FALSE(tiff.empty());
        ComPtr<IInitializeWithStream> init;
        ASSERT_EQ(S_OK, CreateOnStream(pixmoor::CLSID_NefPropertyStore, tiff, init));
        ComPtr<IPropertyStore> store;
        ASSERT_EQ(S_OK, init->QueryInterface(IID_IPropertyStore, &store));
        IPropertyStore* s = store.Get();
        EXPECT_EQ(Value(s, KeyNamed("CameraManufacturer")), std::string("text ") + r.make);
        EXPECT_EQ(Value(s, KeyNamed("CameraModel")), std::string("text ") + r.model);
        EXPECT_EQ(Value(s, KeyNamed("DateTaken")), std::string("time ") + r.dateTime);
        EXPECT_EQ(Value(s, KeyNamed("ExposureTime")), std::string("double ") + r.exposureSeconds);
        EXPECT_EQ(Value(s, KeyNamed("FNumber")), std::string("double ") + r.fNumber);
        EXPECT_EQ(Value(s, KeyNamed("ISOSpeed")), "u16 " + std::to_string(r.iso));
        EXPECT_EQ(Value(s, KeyNamed("FocalLength")), std::string("double ") + r.focalMillimetres);
        EXPECT_EQ(Value(s, KeyNamed("Flash")), "byte " + std::to_string(r.flashValue));
        // Orientation 0 in the table stands for a file that gives none, which the store must
        // answer with an empty value.
        EXPECT_EQ(Value(s, KeyNamed("Orientation")), r.orientation ? "u16 " + std::to_string(r.orientation) : "empty");
        // Every enumerated property has a value, and nothing else does.
        for (const std::string& p : Enumerate(s)) EXPECT_EQ(std::string::npos, p.find("=empty")) << p;
    }
}

// Feeds each damaged file through the whole path, from Initialize to the last value. No particular
// result is asked for, only that the process survives and the answer is S_OK or a failure.
TEST_F(PropertyStore, DamagedTiffsDoNotHurt) {
    const fs::path folder = Corpus() / "bad-tiff";
    if (!fs::is_directory(folder)) GTEST_SKIP() << "corpus not found at " << folder.string();
    int files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().string());
        HRESULT hr = E_FAIL;
        const std::vector<std::string> got = Properties(fixtures::ReadFile(entry.path().string()), {}, &hr);
        EXPECT_TRUE(hr == S_OK || FAILED(hr));
        // No file can give more than the 18 known properties.
        EXPECT_LE(got.size(), std::size(kKnownKeys));
        ++files;
    }
    // An empty folder would otherwise pass without having tested anything.
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace comtest
