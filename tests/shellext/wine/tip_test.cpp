// The info tip through the registered class, with the default settings
// (this process finds no settings key).
#include <gtest/gtest.h>

#include "com_support.h"

namespace comtest {
namespace {

// Compares the tip's whole text, line breaks and trailing spaces included, with what files built
// in memory should give. TipOf writes a NEF and passes its path to InfoTip; the JPEG and failure
// tests call InfoTip themselves, and the last test talks to the COM object directly. The apartment
// is a member, so it is constructed before a test body runs and outlives the interface pointers
// local to it.
class InfoTipDefaults : public ::testing::Test {
protected:
    Apartment apartment;

    // The file is a named local, so it is still alive while InfoTip reads it. hr may stay null
    // when a test cares only for the text.
    static std::string TipOf(const fixtures::NefOptions& options, HRESULT* hr = nullptr) {
        fixtures::TempFile file(fixtures::MakeNef(options));
        return InfoTip(file.path(), hr);
    }
};

TEST_F(InfoTipDefaults, ShowsSizeDateExposureWithFocalLengthCopyrightAndModel) {
    for (fixtures::ByteOrder order : {fixtures::ByteOrder::Big, fixtures::ByteOrder::Little}) {
        fixtures::NefOptions options = SampleNef();
        options.order = order;
        options.makerNoteOrder = order;
        // The padding must be trimmed: the expected line ends right after "Doe".
        options.copyright = "Jane Doe   ";
        options.userComment = "not shown by default";
        // Starts as a failure, so the S_OK checked below has to come from the call.
        HRESULT hr = E_FAIL;
        EXPECT_EQ(
            "3008 X 2000 12 bps\n"
            "11/21/2004 9:29:12 PM\n"
            "1/60s f4.5 ISO 400 70mm\n"
            "Jane Doe\n"
            "NIKON D70",
            TipOf(options, &hr));
        EXPECT_EQ(S_OK, hr);
    }
}

TEST_F(InfoTipDefaults, AJpegNamedNefTellsItsExifFacts) {
    fixtures::TempFile file(fixtures::MakeJpegFile(fixtures::JpegFileOptions()));
    HRESULT hr = E_FAIL;
    EXPECT_EQ(
        "640 X 424\n"
        "5/4/2006 10:20:30 AM\n"
        "1/125s f8 50mm\n"
        "NIKON D70s",
        InfoTip(file.path(), &hr));
    EXPECT_EQ(S_OK, hr);
    fixtures::JpegFileOptions plain;
    plain.exif = false;
    fixtures::TempFile bare(fixtures::MakeJpegFile(plain));
    EXPECT_EQ("640 X 424 ", InfoTip(bare.path(), &hr)) << "the size alone, as the tip text joins it";
}

TEST_F(InfoTipDefaults, FocalLengthEndsTheExposureLineEvenWhenMissing) {
    fixtures::NefOptions options = SampleNef();
    options.focalLength = fixtures::Ratio{0, 1};
    // A focal length of 0/1 drops "70mm" but keeps the space before it, hence "ISO 400 " ahead of
    // the line break.
    EXPECT_EQ("3008 X 2000 12 bps\n11/21/2004 9:29:12 PM\n1/60s f4.5 ISO 400 \nNIKON D70", TipOf(options));

}

// No tip made of nothing: a file that is not ours, or not there, says why.
TEST_F(InfoTipDefaults, AFileWithoutFactsFailsWithItsReason) {
    fixtures::TempFile text(fixtures::Bytes{'h', 'e', 'l', 'l', 'o'});
    HRESULT hr = S_OK;
    EXPECT_EQ("", InfoTip(text.path(), &hr));
    EXPECT_EQ(WINCODEC_ERR_UNKNOWNIMAGEFORMAT, hr);
    // Here the folder exists and only the file is missing; the next path lacks the folder too,
    // which gives a different error.
    EXPECT_EQ("", InfoTip(text.path() + ".gone.nef", &hr));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), hr);
    EXPECT_EQ("", InfoTip("C:\\no\\such\\file.nef", &hr));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), hr);
}

TEST_F(InfoTipDefaults, DatesInTheUsersFormat) {
    struct Case {
        const char* stored;
        const char* shown;
    };
    const Case cases[] = {
        {"2005:06:15 14:03:27", "6/15/2005 2:03:27 PM"},
        {"2005:06:15 00:00:00", "6/15/2005"},  // midnight: the date alone
        {"garbage", "garbage"},
        {"2005:13:45 99:00:00", "2005/13/45 99:00:00"},  // unparsable: slashes only
    };
    for (const Case& c : cases) {
        fixtures::NefOptions options = SampleNef();
        options.dateTimeOriginal = c.stored;
        const std::string tip = TipOf(options);
        EXPECT_EQ("3008 X 2000 12 bps\n" + std::string(c.shown) + "\n1/60s f4.5 ISO 400 70mm\nNIKON D70", tip)
            << c.stored;
    }
}

TEST_F(InfoTipDefaults, NullOutPointerAndFlags) {
    ComPtr<IQueryInfo> tip;
    // No file is made for this path, yet loading must succeed.
    ASSERT_EQ(S_OK, CreateLoaded(pixmoor::CLSID_NefTip, "C:\\x.nef", tip, IID_IQueryInfo));
    EXPECT_EQ(E_POINTER, tip->GetInfoTip(0, nullptr));
    // Starts nonzero, so the 0 below proves that the call wrote it.
    DWORD flags = 5;
    EXPECT_EQ(S_OK, tip->GetInfoFlags(&flags));
    EXPECT_EQ(0u, flags);

    ComPtr<IPersistFile> persist;
    ASSERT_EQ(S_OK, tip->QueryInterface(IID_IPersistFile, &persist));
    LPOLESTR current = nullptr;
    EXPECT_EQ(E_NOTIMPL, persist->GetCurFile(&current));
}

}  // namespace
}  // namespace comtest
