// The frame's metadata as photo programs read it, with Wine's own imaging
// component as the client: the block reader's blocks and values are the
// file's tags, the factory's query reader built on those blocks answers as
// the frame's own does, and a value is found under the tag the file has.
#include <gtest/gtest.h>

#include <wincodec.h>
#include <wincodecsdk.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "com_support.h"
#include "shellext/win32/wic/sourcetransform.h"
#include "support/camera_files.h"
#include "support/case_names.h"
#include "test_stream.h"

namespace comtest {
namespace {

// The platform's identifiers of the two formats.
const GUID kIfd = {0x537396c6, 0x2d8a, 0x4bb6, {0x9b, 0xf8, 0x2f, 0x0a, 0x8e, 0x2a, 0x3a, 0xdf}};
// Expected from the second block's GetMetadataFormat and, as container format, from the query
// reader at /ifd/exif.
const GUID kExif = {0x1c3c4f9d, 0xb84a, 0x467d, {0x94, 0x93, 0x36, 0xcf, 0xbd, 0x59, 0xea, 0x57}};

// A PROPVARIANT that clears itself.
struct Value {
    // Open to callers so that its address can go straight to a COM out parameter. Such calls
    // overwrite it without clearing, so a Value that already holds something must not be filled
    // again.
    PROPVARIANT v;
    Value() { PropVariantInit(&v); }
    ~Value() { PropVariantClear(&v); }
    // A copy would share the string or interface pointer, and both destructors would then free it.
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
};

// Makes a new factory on each call. Used as a temporary, it lives until the end of the full
// expression, long enough for the one call made on it.
ComPtr<IWICImagingFactory> Factory() {
    ComPtr<IWICImagingFactory> factory;
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                     &factory));
    return factory;
}

// The frame of a stream over file, through the factory (a NEF), or made
// by our class (a JPEG file, which the factory gives the JPEG decoder).
struct Opened {
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    // The same frame through its block interface. It stays null when an earlier step failed, so
    // tests assert on it before use.
    ComPtr<IWICMetadataBlockReader> blocks;
};
// Goes from stream to decoder to frame 0 to block reader, stopping at the first step that gives
// nothing. It uses EXPECT because ASSERT can only return from a void function; the caller gets a
// partly filled Opened and must check its pointers.
Opened Open(const fixtures::Bytes& file, bool byClass = false, const StreamFaults& faults = {}) {
    Opened o;
    // This reference ends when the function returns, so a decoder that reads on demand has to hold
    // its own.
    ComPtr<IStream> stream;
    MakeStream(file, stream, faults);
    HRESULT hr = byClass ? CoCreateInstance(pixmoor::CLSID_NefBitmapDecoder, nullptr, CLSCTX_INPROC_SERVER,
                                            IID_IWICBitmapDecoder, &o.decoder)
                         : Factory()->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                                              &o.decoder);
    // CoCreateInstance gives a decoder without a stream, while CreateDecoderFromStream has already
    // initialised the one it returns.
    if (SUCCEEDED(hr) && byClass) hr = o.decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand);
    EXPECT_EQ(S_OK, hr);
    if (FAILED(hr)) return o;
    EXPECT_EQ(S_OK, o.decoder->GetFrame(0, &o.frame));
    if (o.frame) EXPECT_EQ(S_OK, o.frame.As(&o.blocks));
    return o;
}

// Index 0 is the first directory and index 1 the EXIF directory when the file has one.
ComPtr<IWICMetadataReader> Block(IWICMetadataBlockReader* blocks, UINT index) {
    ComPtr<IWICMetadataReader> reader;
    EXPECT_EQ(S_OK, blocks->GetReaderByIndex(index, &reader));
    return reader;
}

GUID Format(IWICMetadataReader* reader) {
    // A failed call leaves GUID_NULL, which matches neither kIfd nor kExif.
    GUID format = GUID_NULL;
    EXPECT_EQ(S_OK, reader->GetMetadataFormat(&format));
    return format;
}

// Returns the HRESULT unchecked, so that callers can also ask for tags that may be absent. The id
// holds a plain number and owns no memory, so it needs no clearing.
HRESULT Get(IWICMetadataReader* reader, uint16_t tag, Value& out) {
    PROPVARIANT id;
    PropVariantInit(&id);
    id.vt = VT_UI2;
    id.uiVal = tag;
    return reader->GetValue(nullptr, &id, &out.v);
}

// Problems come back as text, so a failed comparison shows what was found: a missing tag reads
// "(none)", and a VT_UI2 value, whose type number is 2, reads "(type 2)".
std::string Text(IWICMetadataReader* reader, uint16_t tag) {
    Value v;
    if (FAILED(Get(reader, tag, v))) return "(none)";
    return v.v.vt == VT_LPSTR ? v.v.pszVal : "(type " + std::to_string(v.v.vt) + ")";
}

// Bytes per element of a VT_VECTOR's type, 0 for one not compared here.
size_t ElementBytes(VARTYPE element) {
    switch (element) {
        case VT_UI1: case VT_I1: return 1;
        case VT_UI2: case VT_I2: return 2;
        case VT_UI4: case VT_I4: case VT_R4: return 4;
        case VT_UI8: case VT_I8: case VT_R8: return 8;
        // Makes Same report a difference, so a type not listed here fails the comparison instead
        // of passing unread.
        default: return 0;
    }
}

// Same type and same content.
bool Same(const PROPVARIANT& a, const PROPVARIANT& b, std::string& why) {
    // The type decides which union member is valid, so nothing else may be read until both types
    // agree.
    if (a.vt != b.vt) {
        why = "types " + std::to_string(a.vt) + " and " + std::to_string(b.vt);
        return false;
    }
    switch (a.vt) {
        // The comma expression stores the reason and yields false, so one return statement covers
        // both outcomes. The cases below use the same form.
        case VT_LPSTR: return std::strcmp(a.pszVal, b.pszVal) == 0 || (why = a.pszVal + std::string(" / ") + b.pszVal, false);
        case VT_BLOB:
            // Sizes are compared first, which keeps memcmp within both buffers.
            return (a.blob.cbSize == b.blob.cbSize && std::memcmp(a.blob.pBlobData, b.blob.pBlobData, a.blob.cbSize) == 0) ||
                   (why = "blobs differ", false);
        case VT_UNKNOWN: return true;  // a reader of a block: its values are compared by their own paths
        default: break;
    }
    // VT_VECTOR is a flag on top of the element type. Counted arrays share one layout of count and
    // pointer, so caub serves for each element type: three VT_UI8 elements compare 3 * 8 = 24
    // bytes.
    if (a.vt & VT_VECTOR) {
        const size_t size = ElementBytes(VARTYPE(a.vt & ~VT_VECTOR));
        return (size && a.caub.cElems == b.caub.cElems &&
                std::memcmp(a.caub.pElems, b.caub.pElems, size * a.caub.cElems) == 0) ||
               (why = "vectors differ", false);
    }
    const size_t size = ElementBytes(a.vt);
    // The union's members start at the same address, so size bytes from bVal cover a scalar of any
    // listed type.
    return (size && std::memcmp(&a.bVal, &b.bVal, size) == 0) || (why = "values differ", false);
}

// The paths the frame's own query reader lists.
std::vector<std::wstring> Paths(IWICMetadataQueryReader* reader) {
    std::vector<std::wstring> paths;
    ComPtr<IEnumString> names;
    EXPECT_EQ(S_OK, reader->GetEnumerator(&names));
    if (!names) return paths;
    LPOLESTR name = nullptr;
    // Next may be given no count pointer because one name is asked for at a time. The end of the
    // list gives S_FALSE and stops the loop.
    while (names->Next(1, &name, nullptr) == S_OK) {
        paths.push_back(name);
        // The enumerator hands over ownership of the string; push_back has already copied it.
        CoTaskMemFree(name);
    }
    return paths;
}

// Every path of the frame's own query reader, and the paths asked, answer
// the same through the factory's query reader on the frame's blocks.
void ExpectFactoryReaderAnswersAsTheFramesOwn(const Opened& o, std::vector<std::wstring> asked = {}) {
    ComPtr<IWICMetadataQueryReader> own;
    ASSERT_EQ(S_OK, o.frame->GetMetadataQueryReader(&own));
    ComPtr<IWICComponentFactory> components;
    ASSERT_EQ(S_OK, Factory().As(&components));
    ComPtr<IWICMetadataQueryReader> built;
    // This reader is given the blocks alone, so it must resolve paths through GetReaderByIndex and
    // GetValue, the way an outside program would.
    ASSERT_EQ(S_OK, components->CreateQueryReaderFromBlockReader(o.blocks.Get(), &built));
    const std::vector<std::wstring> listed = Paths(own.Get());
    // With an empty list and no paths asked, the loop below would pass without comparing anything.
    EXPECT_FALSE(listed.empty());
    // Paths asked for by name are tried even if the enumerator omits them. They may also be absent
    // from the file, in which case both readers have to fail.
    asked.insert(asked.end(), listed.begin(), listed.end());
    for (const std::wstring& path : asked) {
        // New in every round, so the previous results are cleared before the next path is read.
        Value a, b;
        const HRESULT ownResult = own->GetMetadataByName(path.c_str(), &a.v);
        const HRESULT builtResult = built->GetMetadataByName(path.c_str(), &b.v);
        // Only success or failure has to match; the two readers may give different error codes.
        EXPECT_EQ(SUCCEEDED(ownResult), SUCCEEDED(builtResult)) << WideToAnsi(path);
        if (FAILED(ownResult) || FAILED(builtResult)) continue;
        std::string why;
        EXPECT_TRUE(Same(a.v, b.v, why)) << WideToAnsi(path) << ": " << why;
    }
}

// Sets the value of a LONG entry of a little-endian file's first directory.
bool PatchFirstDirectory(fixtures::Bytes& file, uint16_t tag, uint32_t value) {
    // Puts the low byte first whatever the host's byte order: bytes 2C 01 give 0x012C, or 300.
    auto u16 = [&](size_t at) { return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8; };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    // Bytes 4 to 7 of a TIFF header hold the offset of the first directory.
    const size_t ifd = u32(4);
    for (uint32_t i = 0, n = u16(ifd); i < n; ++i) {
        // A directory is a 2-byte count followed by 12-byte entries. With the directory at 8,
        // entry 0 starts at 10 and entry 1 at 22.
        const size_t entry = ifd + 2 + 12 * size_t(i);
        if (u16(entry) != tag) continue;
        // The value follows the tag (2 bytes), type (2) and count (4), so it starts 8 bytes into
        // the entry. 0xFFFFFF00 is stored as 00 FF FF FF.
        for (int b = 0; b < 4; ++b) file[entry + 8 + b] = uint8_t(value >> (8 * b));
        return true;
    }
    // The tag is not in the directory and the file is unchanged; callers assert on the result so
    // that a test never runs on an undamaged file.
    return false;
}

// The apartment is constructed before the test body and destroyed after it, when the body's local
// COM pointers have already been released.
class WicMetadata : public ::testing::Test {
protected:
    Apartment apartment;
};

// Reads the same file four ways: by tag, through the nested EXIF reader, by enumeration against
// index, and by query path. The values must not depend on the file's byte order.
TEST_F(WicMetadata, BlocksHoldTheFilesTagsInBothByteOrders) {
    for (fixtures::ByteOrder order : {fixtures::ByteOrder::Little, fixtures::ByteOrder::Big}) {
        SCOPED_TRACE(testsupport::OrderName(order));
        fixtures::NefOptions o = SampleNef();
        o.order = order;
        o.orientation = 8;
        o.copyright = "Ann Example";
        // Gives the maker note an ISO of its own, so the check of tag 34855 can tell which source
        // was read.
        o.makerNoteIso = 640;
        const Opened opened = Open(fixtures::MakeNef(o));
        ASSERT_TRUE(opened.blocks);
        GUID container{};
        EXPECT_EQ(S_OK, opened.blocks->GetContainerFormat(&container));
        EXPECT_TRUE(IsEqualGUID(pixmoor::GUID_ContainerFormatNef, container));
        UINT count = 0;
        ASSERT_EQ(S_OK, opened.blocks->GetCount(&count));
        ASSERT_EQ(2u, count);
        // The order is part of what is tested: the first directory comes before the EXIF
        // directory.
        const ComPtr<IWICMetadataReader> ifd = Block(opened.blocks.Get(), 0), exif = Block(opened.blocks.Get(), 1);
        EXPECT_TRUE(IsEqualGUID(kIfd, Format(ifd.Get())));
        EXPECT_TRUE(IsEqualGUID(kExif, Format(exif.Get())));

        EXPECT_EQ(o.make, Text(ifd.Get(), 271));
        EXPECT_EQ(o.model, Text(ifd.Get(), 272));
        EXPECT_EQ(o.dateTime, Text(ifd.Get(), 306));
        EXPECT_EQ(o.copyright, Text(ifd.Get(), 33432));
        EXPECT_EQ(o.dateTimeOriginal, Text(exif.Get(), 36867));
        Value orientation, exposure, iso, note, pointer;
        ASSERT_EQ(S_OK, Get(ifd.Get(), 274, orientation));
        EXPECT_EQ(VT_UI2, orientation.v.vt);
        EXPECT_EQ(8, orientation.v.uiVal);
        ASSERT_EQ(S_OK, Get(exif.Get(), 33434, exposure));
        EXPECT_EQ(VT_UI8, exposure.v.vt);
        // A rational is packed into 64 bits with the numerator in the low half and the denominator
        // in the high half: 1/60 has LowPart 1 and HighPart 60.
        EXPECT_EQ(o.exposureTime.numerator, exposure.v.uhVal.LowPart);
        EXPECT_EQ(o.exposureTime.denominator, exposure.v.uhVal.HighPart);
        ASSERT_EQ(S_OK, Get(exif.Get(), 34855, iso));
        EXPECT_EQ(o.iso, iso.v.uiVal) << "the EXIF directory's ISO, not the maker note's";
        ASSERT_EQ(S_OK, Get(exif.Get(), 37500, note));
        EXPECT_EQ(VT_BLOB, note.v.vt);
        // The EXIF pointer is the EXIF block's reader.
        ASSERT_EQ(S_OK, Get(ifd.Get(), 34665, pointer));
        ASSERT_EQ(VT_UNKNOWN, pointer.v.vt);
        ComPtr<IWICMetadataReader> nested;
        // The query adds a reference for nested; the one in pointer is released by Value's
        // destructor.
        ASSERT_EQ(S_OK, pointer.v.punkVal->QueryInterface(__uuidof(IWICMetadataReader), &nested));
        EXPECT_TRUE(IsEqualGUID(kExif, Format(nested.Get())));

        // The enumerator gives what GetValueByIndex gives, in tag order.
        UINT items = 0;
        ASSERT_EQ(S_OK, ifd->GetCount(&items));
        ComPtr<IWICEnumMetadataItem> all;
        ASSERT_EQ(S_OK, ifd->GetEnumerator(&all));
        // EXPECT_LT is strict and lastTag starts at 0, so a repeated tag fails as well as one out
        // of order.
        UINT seen = 0, lastTag = 0;
        for (;;) {
            // Declared inside the loop because Next overwrites its out parameters; reusing them
            // would leak the previous strings and readers.
            Value schema, id, value;
            ULONG fetched = 0;
            if (all->Next(1, &schema.v, &id.v, &value.v, &fetched) != S_OK) break;
            ASSERT_EQ(VT_UI2, id.v.vt);
            EXPECT_LT(lastTag, id.v.uiVal);
            lastTag = id.v.uiVal;
            Value byIndex;
            // The null schema and id say that only the value is wanted.
            ASSERT_EQ(S_OK, ifd->GetValueByIndex(seen, nullptr, nullptr, &byIndex.v));
            std::string why;
            EXPECT_TRUE(Same(value.v, byIndex.v, why)) << id.v.uiVal << ": " << why;
            ++seen;
        }
        // Any result but S_OK ends the loop, so this catches an enumerator that stops early.
        EXPECT_EQ(items, seen);

        ExpectFactoryReaderAnswersAsTheFramesOwn(opened, {L"/ifd/{ushort=306}", L"/ifd/exif/{ushort=36867}"});
    }
}

// IFD0 DateTime without EXIF: under /ifd/{ushort=306} only, through the
// frame's own reader and the factory's alike.
TEST_F(WicMetadata, DatesUnderTheTagTheFileHas) {
    fixtures::NefOptions o = SampleNef();
    // Without an EXIF directory there is no second block, hence the count of 1 below.
    o.exif = false;
    const Opened opened = Open(fixtures::MakeNef(o));
    ASSERT_TRUE(opened.blocks);
    UINT count = 0;
    EXPECT_EQ(S_OK, opened.blocks->GetCount(&count));
    EXPECT_EQ(1u, count);
    ComPtr<IWICMetadataQueryReader> own;
    ASSERT_EQ(S_OK, opened.frame->GetMetadataQueryReader(&own));
    Value date, original;
    ASSERT_EQ(S_OK, own->GetMetadataByName(L"/ifd/{ushort=306}", &date.v));
    ASSERT_EQ(VT_LPSTR, date.v.vt);
    EXPECT_EQ(o.dateTime, date.v.pszVal);
    EXPECT_EQ(WINCODEC_ERR_PROPERTYNOTFOUND, own->GetMetadataByName(L"/ifd/exif/{ushort=36867}", &original.v));
    // A failed lookup must leave the caller's value empty.
    EXPECT_EQ(VT_EMPTY, original.v.vt);
    // The path asked for is absent here, so this checks that the factory's reader fails on it too.
    ExpectFactoryReaderAnswersAsTheFramesOwn(opened, {L"/ifd/exif/{ushort=36867}"});

    // With EXIF, each date under its own tag.
    fixtures::NefOptions both = SampleNef();
    // Differs from the sample's DateTimeOriginal, so a reader that mixed up the two tags would be
    // caught.
    both.dateTime = "2004:11:22 10:00:00";
    const Opened withExif = Open(fixtures::MakeNef(both));
    ASSERT_TRUE(withExif.frame);
    ComPtr<IWICMetadataQueryReader> reader;
    ASSERT_EQ(S_OK, withExif.frame->GetMetadataQueryReader(&reader));
    Value first, taken;
    ASSERT_EQ(S_OK, reader->GetMetadataByName(L"/ifd/{ushort=306}", &first.v));
    // Written in capitals to check that names in a path match without regard to case.
    ASSERT_EQ(S_OK, reader->GetMetadataByName(L"/IFD/EXIF/{USHORT=36867}", &taken.v));
    EXPECT_EQ(both.dateTime, first.v.pszVal);
    EXPECT_EQ(both.dateTimeOriginal, taken.v.pszVal);
}

TEST_F(WicMetadata, QueryReaderPathsAndBlocks) {
    const Opened opened = Open(fixtures::MakeNef(SampleNef()));
    ASSERT_TRUE(opened.frame);
    ComPtr<IWICMetadataQueryReader> reader;
    ASSERT_EQ(S_OK, opened.frame->GetMetadataQueryReader(&reader));
    // Shared by all the failing lookups; it must still be empty after the last one.
    Value none;
    // In turn: an absent tag, a path rooted as in a JPEG, an empty path, text after a complete
    // item, a name outside ASCII, and a block the file lacks.
    for (const wchar_t* missing : {L"/ifd/{ushort=318}", L"/app1/ifd/{ushort=271}", L"", L"/ifd/{ushort=271}x",
                                   L"/ifd/\u00e9", L"/ifd/gps/{ushort=1}"})
        EXPECT_EQ(WINCODEC_ERR_PROPERTYNOTFOUND, reader->GetMetadataByName(missing, &none.v)) << WideToAnsi(missing);
    EXPECT_EQ(VT_EMPTY, none.v.vt);
    EXPECT_EQ(S_OK, reader->GetMetadataByName(L"/ifd/{ushort=271}", nullptr)) << "a null value asks whether it exists";

    // A block's path gives a query reader there, relative to it.
    Value exif;
    // The path stops at a block, so the result is an interface (VT_UNKNOWN) and not a plain value.
    ASSERT_EQ(S_OK, reader->GetMetadataByName(L"/ifd/exif", &exif.v));
    ASSERT_EQ(VT_UNKNOWN, exif.v.vt);
    ComPtr<IWICMetadataQueryReader> below;
    ASSERT_EQ(S_OK, exif.v.punkVal->QueryInterface(IID_IWICMetadataQueryReader, &below));
    // Room for "/ifd/exif", which takes 9 characters and a terminator.
    WCHAR location[16] = {};
    UINT length = 0;
    EXPECT_EQ(S_OK, below->GetLocation(16, location, &length));
    EXPECT_EQ(std::wstring(L"/ifd/exif"), location);
    GUID format{};
    // A nested reader reports its block's format as the container format; the root reader, checked
    // at the end, reports the file's.
    EXPECT_EQ(S_OK, below->GetContainerFormat(&format));
    EXPECT_TRUE(IsEqualGUID(kExif, format));
    Value date;
    // Paths are now relative to the EXIF block, so the leading slash stands for /ifd/exif.
    ASSERT_EQ(S_OK, below->GetMetadataByName(L"/{ushort=36867}", &date.v));
    EXPECT_EQ(SampleNef().dateTimeOriginal, date.v.pszVal);

    // The buffer still holds "/ifd/exif", so the comparison passes only if the shorter "/" is
    // written with its terminator.
    EXPECT_EQ(S_OK, reader->GetLocation(16, location, &length));
    EXPECT_EQ(std::wstring(L"/"), location);
    EXPECT_EQ(S_OK, reader->GetContainerFormat(&format));
    EXPECT_TRUE(IsEqualGUID(pixmoor::GUID_ContainerFormatNef, format));
}

// Calls a program may get wrong, and a file whose EXIF pointer leads past
// its end: HRESULTs, never a crash.
TEST_F(WicMetadata, BadCallsAndHostileFilesGiveResults) {
    const Opened opened = Open(fixtures::MakeNef(SampleNef()));
    ASSERT_TRUE(opened.blocks);
    ComPtr<IWICMetadataReader> reader;
    // There are two blocks, so 2 is the first index out of range.
    EXPECT_EQ(E_INVALIDARG, opened.blocks->GetReaderByIndex(2, &reader));
    EXPECT_EQ(E_INVALIDARG, opened.blocks->GetReaderByIndex(0, nullptr));
    EXPECT_EQ(E_INVALIDARG, opened.blocks->GetCount(nullptr));
    const ComPtr<IWICMetadataReader> ifd = Block(opened.blocks.Get(), 0);
    UINT count = 0;
    ASSERT_EQ(S_OK, ifd->GetCount(&count));
    Value v;
    // Valid indexes run from 0 to count - 1, which makes count itself the first bad one.
    EXPECT_EQ(E_INVALIDARG, ifd->GetValueByIndex(count, nullptr, nullptr, &v.v));
    EXPECT_EQ(E_INVALIDARG, ifd->GetValue(nullptr, nullptr, &v.v));
    PROPVARIANT id;
    PropVariantInit(&id);
    // A well-formed id of a type the directory does not use counts as not found, unlike the null
    // id above. It points at a literal, so it must not go to PropVariantClear.
    id.vt = VT_LPWSTR;
    id.pwszVal = const_cast<LPWSTR>(L"Make");
    EXPECT_EQ(WINCODEC_ERR_PROPERTYNOTFOUND, ifd->GetValue(nullptr, &id, &v.v));
    ComPtr<IEnumUnknown> readers;
    ASSERT_EQ(S_OK, opened.blocks->GetEnumerator(&readers));
    IUnknown* got[3] = {};
    ULONG fetched = 0;
    // Three are asked for and two exist: S_FALSE signals the short result and fetched tells how
    // many entries of got are filled.
    EXPECT_EQ(S_FALSE, readers->Next(3, got, &fetched));
    EXPECT_EQ(2u, fetched);
    // These are raw pointers, each delivered with a reference that the caller has to release.
    for (ULONG i = 0; i < fetched; ++i) got[i]->Release();

    // The EXIF pointer leads past the end: the EXIF block is empty, the
    // first directory's values stay.
    fixtures::NefOptions little = SampleNef();
    // PatchFirstDirectory reads and writes little-endian only.
    little.order = fixtures::ByteOrder::Little;
    fixtures::Bytes file = fixtures::MakeNef(little);
    // An offset of 0xFFFFFF00 lies just under 4 GiB, far past the end of this small file.
    ASSERT_TRUE(PatchFirstDirectory(file, 34665, 0xFFFFFF00u));
    const Opened damaged = Open(file);
    ASSERT_TRUE(damaged.blocks);
    UINT blocks = 0;
    EXPECT_EQ(S_OK, damaged.blocks->GetCount(&blocks));
    ASSERT_EQ(2u, blocks);
    EXPECT_EQ(little.model, Text(Block(damaged.blocks.Get(), 0).Get(), 272));
    // Starts at 1, so the 0 expected below has to be written by GetCount.
    UINT exifItems = 1;
    EXPECT_EQ(S_OK, Block(damaged.blocks.Get(), 1)->GetCount(&exifItems));
    EXPECT_EQ(0u, exifItems);

    // Streams that fail part way: an HRESULT from the factory, or blocks
    // that answer.
    const fixtures::Bytes whole = fixtures::MakeNef(SampleNef());
    // The first offset falls shortly after the 8-byte TIFF header, the last in the middle of the
    // file, so reading breaks at different stages.
    for (uint64_t at : {uint64_t(16), uint64_t(200), uint64_t(whole.size() / 2)}) {
        ComPtr<IStream> stream;
        // Only the read failure is set: Stat still gives the real size and the length of a read is
        // not limited.
        MakeStream(whole, stream, StreamFaults{at, {}, 0, false});
        ComPtr<IWICBitmapDecoder> decoder;
        const HRESULT hr =
            Factory()->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder);
        ComPtr<IWICBitmapFrameDecode> frame;
        ComPtr<IWICMetadataBlockReader> reader;
        // The order matters, as each step uses the pointer that the one before it filled. Failing
        // at any of them is an accepted outcome, so the loop moves on to the next offset.
        if (FAILED(hr) || FAILED(decoder->GetFrame(0, &frame)) || FAILED(frame.As(&reader))) continue;
        UINT n = 0;
        EXPECT_EQ(S_OK, reader->GetCount(&n)) << at;
    }
}

// The camera-written TIFF structures of the corpus, through a JPEG file
// read as ours: the blocks hold the camera's values.
TEST_F(WicMetadata, CorpusBlocksHoldTheCamerasValues) {
    const std::filesystem::path folder = std::filesystem::path(PIXMOOR_CORPUS_DIR) / "camera-jpeg";
    // The corpus may be absent from a checkout, and that must not count as a failure.
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus folder camera-jpeg";
    for (const testsupport::CameraFile& camera : testsupport::kCameraFiles) {
        // rfind with position 0 looks only at the very start, so this tests for a prefix and
        // accepts makes with further words after it.
        if (std::string(camera.make).rfind("NIKON", 0) != 0) continue;  // only Nikon's files are ours
        SCOPED_TRACE(camera.name);
        // Text mode on Windows would alter line-end bytes and so damage the image data.
        std::ifstream in(folder / camera.file, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const fixtures::Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The second argument picks our class directly, since the factory would choose its JPEG
        // decoder for these bytes.
        const Opened opened = Open(file, true);
        ASSERT_TRUE(opened.blocks);
        const ComPtr<IWICMetadataReader> ifd = Block(opened.blocks.Get(), 0);
        EXPECT_EQ(camera.model, Text(ifd.Get(), 272));
        UINT count = 0;
        ASSERT_EQ(S_OK, opened.blocks->GetCount(&count));
        ASSERT_EQ(2u, count);
        EXPECT_EQ(camera.dateTime, Text(Block(opened.blocks.Get(), 1).Get(), 36867));
        // No extra paths are given; the camera's own list, which must not be empty, is the whole
        // comparison.
        ExpectFactoryReaderAnswersAsTheFramesOwn(opened);
    }
}

}  // namespace
}  // namespace comtest

namespace comtest {
namespace {

// The imaging component's interfaces answer a null out pointer with
// E_INVALIDARG, as its own decoders do; every one of ours the same way.
TEST_F(WicMetadata, NullOutPointersAnswerInvalidArg) {
    const Opened o = Open(fixtures::MakeNef(SampleNef()));
    ASSERT_TRUE(o.blocks);
    ComPtr<IWICBitmapSourceTransform> transform;
    // The objects are all obtained before the table is built, because its lambdas capture them by
    // reference.
    ASSERT_EQ(S_OK, o.frame.As(&transform));
    ComPtr<IWICMetadataQueryReader> query;
    ASSERT_EQ(S_OK, o.frame->GetMetadataQueryReader(&query));
    ComPtr<IWICMetadataReader> block = Block(o.blocks.Get(), 0);
    ASSERT_TRUE(block);
    ComPtr<IWICEnumMetadataItem> items;
    ASSERT_EQ(S_OK, block->GetEnumerator(&items));
    ComPtr<IEnumString> names;
    ASSERT_EQ(S_OK, query->GetEnumerator(&names));
    ComPtr<IEnumUnknown> readers;
    ASSERT_EQ(S_OK, o.blocks->GetEnumerator(&readers));
    ComPtr<IStream> stream;
    // A usable stream, so that the null capability pointer is the only thing wrong with the
    // QueryCapability call.
    MakeStream(fixtures::MakeNef(SampleNef()), stream);

    // Valid targets for calls with two out parameters, so the failure can only come from the one
    // that is null.
    UINT width = 1, height = 1;
    double dpi = 0;
    struct Case {
        const char* call;
        std::function<HRESULT()> run;
    };
    // Nothing runs while the table is built. Each entry aims to have one cause of failure: in
    // GetColorContexts, for example, a count of 0 with no array is a legal way to ask for the
    // number, which leaves the null count pointer as the error. A new method with an out pointer
    // needs an entry here.
    const Case cases[] = {
        {"decoder QueryCapability", [&] { return o.decoder->QueryCapability(stream.Get(), nullptr); }},
        {"decoder GetContainerFormat", [&] { return o.decoder->GetContainerFormat(nullptr); }},
        {"decoder GetDecoderInfo", [&] { return o.decoder->GetDecoderInfo(nullptr); }},
        {"decoder GetMetadataQueryReader", [&] { return o.decoder->GetMetadataQueryReader(nullptr); }},
        {"decoder GetPreview", [&] { return o.decoder->GetPreview(nullptr); }},
        {"decoder GetThumbnail", [&] { return o.decoder->GetThumbnail(nullptr); }},
        {"decoder GetFrameCount", [&] { return o.decoder->GetFrameCount(nullptr); }},
        {"decoder GetFrame", [&] { return o.decoder->GetFrame(0, nullptr); }},
        {"frame GetSize", [&] { return o.frame->GetSize(nullptr, &height); }},
        {"frame GetPixelFormat", [&] { return o.frame->GetPixelFormat(nullptr); }},
        {"frame GetResolution", [&] { return o.frame->GetResolution(&dpi, nullptr); }},
        {"frame GetMetadataQueryReader", [&] { return o.frame->GetMetadataQueryReader(nullptr); }},
        {"frame GetColorContexts", [&] { return o.frame->GetColorContexts(0, nullptr, nullptr); }},
        {"frame GetThumbnail", [&] { return o.frame->GetThumbnail(nullptr); }},
        {"transform GetClosestSize", [&] { return transform->GetClosestSize(&width, nullptr); }},
        {"transform GetClosestPixelFormat", [&] { return transform->GetClosestPixelFormat(nullptr); }},
        {"transform DoesSupportTransform",
         [&] { return transform->DoesSupportTransform(WICBitmapTransformRotate0, nullptr); }},
        {"blocks GetContainerFormat", [&] { return o.blocks->GetContainerFormat(nullptr); }},
        {"blocks GetCount", [&] { return o.blocks->GetCount(nullptr); }},
        {"blocks GetReaderByIndex", [&] { return o.blocks->GetReaderByIndex(0, nullptr); }},
        {"blocks GetEnumerator", [&] { return o.blocks->GetEnumerator(nullptr); }},
        {"block GetMetadataFormat", [&] { return block->GetMetadataFormat(nullptr); }},
        {"block GetMetadataHandlerInfo", [&] { return block->GetMetadataHandlerInfo(nullptr); }},
        {"block GetCount", [&] { return block->GetCount(nullptr); }},
        {"block GetEnumerator", [&] { return block->GetEnumerator(nullptr); }},
        {"query GetContainerFormat", [&] { return query->GetContainerFormat(nullptr); }},
        {"query GetLocation", [&] { return query->GetLocation(0, nullptr, nullptr); }},
        {"query GetEnumerator", [&] { return query->GetEnumerator(nullptr); }},
        {"items Next", [&] { return items->Next(1, nullptr, nullptr, nullptr, nullptr); }},
        {"items Clone", [&] { return items->Clone(nullptr); }},
        {"names Next", [&] { return names->Next(1, nullptr, nullptr); }},
        {"names Clone", [&] { return names->Clone(nullptr); }},
        {"readers Next", [&] { return readers->Next(1, nullptr, nullptr); }},
        {"readers Clone", [&] { return readers->Clone(nullptr); }},
    };
    // EXPECT carries on after a mismatch, so one run names every call that answers differently.
    for (const Case& c : cases) EXPECT_EQ(E_INVALIDARG, c.run()) << c.call;
}

}  // namespace
}  // namespace comtest
