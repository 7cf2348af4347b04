// The thumbnail extractor through the registered class: what GetLocation
// tells the shell, the bitmaps Extract makes and the task states.
#include <gtest/gtest.h>

#include <memory>

#include "com_support.h"

namespace comtest {
namespace {

using fixtures::Quadrant;

// Fixture for the tests below. The apartment is a member, so it is there before a test body starts
// and outlives each ComPtr local to that body; an interface released after its apartment had gone
// would be a late call into COM.
class Extractor : public ::testing::Test {
protected:
    Apartment apartment;

    // Hands the file object to the caller, who must keep it in scope for as long as the extractor
    // works on its path: Load only stores the name, and the file is opened by a later call such as
    // Extract.
    std::unique_ptr<fixtures::TempFile> Write(const fixtures::NefOptions& options) {
        return std::make_unique<fixtures::TempFile>(fixtures::MakeNef(options));
    }
};

TEST_F(Extractor, GetLocationOffersBackgroundExtractionWithCachingAndNoDecoration) {
    auto file = Write(SampleNef());
    ComPtr<IExtractImage> extractor;
    ASSERT_EQ(S_OK, CreateLoaded(pixmoor::CLSID_NefExtractor, file->path(), extractor));

    // flagsIn goes in and flagsOut comes back through the same DWORD. In each row the output is
    // the input plus 0x0180 and IEIFLAG_CACHE, so no bit of the caller's is lost. E_PENDING is the
    // answer only to IEIFLAG_ASYNC without IEIFLAG_SCREEN; adding the second flag turns it into
    // S_OK.
    struct Case {
        DWORD flagsIn;
        HRESULT result;
        DWORD flagsOut;
    };
    // Wine reports Windows 6.1, so background extraction is allowed; the
    // settings are the defaults, so caching is on.
    const Case cases[] = {
        {IEIFLAG_ASYNC, E_PENDING, IEIFLAG_ASYNC | 0x0180 | IEIFLAG_CACHE},
        {IEIFLAG_ASYNC | IEIFLAG_SCREEN, S_OK, IEIFLAG_ASYNC | IEIFLAG_SCREEN | 0x0180 | IEIFLAG_CACHE},
        {0, S_OK, 0x0180 | IEIFLAG_CACHE},
        {IEIFLAG_ORIGSIZE, S_OK, IEIFLAG_ORIGSIZE | 0x0180 | IEIFLAG_CACHE},
    };
    for (const Case& c : cases) {
        // Path, priority and flags are set afresh for each row, because the call writes to all
        // three. The marker text would show up in the path comparison if the buffer were left
        // alone, and the row with E_PENDING must fill everything in just like the others.
        wchar_t path[MAX_PATH] = L"untouched";
        DWORD priority = 0, flags = c.flagsIn;
        SIZE size = {96, 96};
        EXPECT_EQ(c.result, extractor->GetLocation(path, MAX_PATH, &priority, &size, 24, &flags)) << c.flagsIn;
        EXPECT_EQ(c.flagsOut, flags) << c.flagsIn;
        EXPECT_EQ(1u, priority);
        EXPECT_EQ(AnsiToWide(file->path()), path);
    }
}

TEST_F(Extractor, GetLocationRefusesNullPointersAndCutsThePathToTheBuffer) {
    auto file = Write(SampleNef());
    ComPtr<IExtractImage> extractor;
    ASSERT_EQ(S_OK, CreateLoaded(pixmoor::CLSID_NefExtractor, file->path(), extractor));
    wchar_t path[MAX_PATH] = L"untouched";
    // Priority 7 and the marker text are values a successful call would replace. Finding them
    // unchanged after the three refusals proves that the pointers are checked before anything is
    // written, also when only the last one is null.
    DWORD priority = 7, flags = 0;
    SIZE size = {96, 96};
    EXPECT_EQ(E_POINTER, extractor->GetLocation(nullptr, MAX_PATH, &priority, &size, 24, &flags));
    EXPECT_EQ(E_POINTER, extractor->GetLocation(path, MAX_PATH, nullptr, &size, 24, &flags));
    EXPECT_EQ(E_POINTER, extractor->GetLocation(path, MAX_PATH, &priority, &size, 24, nullptr));
    EXPECT_EQ(7u, priority);
    EXPECT_EQ(0u, flags);
    EXPECT_STREQ(L"untouched", path);

    // A buffer of 5 holds four characters and the terminating null, hence substr(0, 4). A name
    // that does not fit is cut and still answered with S_OK.
    EXPECT_EQ(S_OK, extractor->GetLocation(path, 5, &priority, &size, 24, &flags));
    EXPECT_EQ(AnsiToWide(file->path()).substr(0, 4), path);
}

TEST_F(Extractor, ThumbnailsHaveTheFittedSizeOfTheCroppedPicture) {
    // The raw page (3008x2000 at 300 dpi) sets the proportions: the 160x120
    // thumbnail is cropped to 160x103, the 640x424 preview to 634x424.
    struct Case {
        const char* what;
        int orientation;
        int box;
        int width, height;
    };
    // The longer side fills the box and the other is rounded down: 96 * 103 / 160 = 61.8 gives 61,
    // and 256 * 424 / 634 = 171.2 gives 171. Orientation 6 swaps the two sides after the same
    // calculation.
    const Case cases[] = {
        {"thumbnail", 1, 96, 96, 61},
        {"preview", 1, 256, 256, 171},
        // Orientation 6: a quarter turn clockwise, from the first directory's
        // tag also for the preview, which has none of its own.
        {"turned thumbnail", 6, 96, 61, 96},
        {"turned preview", 6, 256, 171, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::NefOptions options = SampleNef();
        options.orientation = c.orientation;
        auto file = Write(options);
        HRESULT hr = E_FAIL;
        Picture picture = Thumbnail(file->path(), c.box, c.box, &hr);
        EXPECT_EQ(S_OK, hr);
        // The size is asserted, not just expected, so that the quadrants are sampled only from a
        // picture of the right shape, and never from an empty one.
        ASSERT_EQ(c.width, picture.width);
        ASSERT_EQ(c.height, picture.height);

        // After a quarter turn clockwise the quadrants move round by one.
        const Quadrant order[] = {Quadrant::TopLeft, Quadrant::TopRight, Quadrant::BottomRight, Quadrant::BottomLeft};
        // The list runs clockwise, so a clockwise quarter turn puts at place i what stood one
        // place before it. Stepping back by one is adding 3 modulo 4: for i = 0 the top left shows
        // order[3], the former bottom left.
        const int shift = c.orientation == 6 ? 3 : 0;
        const int tolerance = c.box > 160 ? 24 : 2;  // JPEG preview, or exact strips
        for (int i = 0; i < 4; ++i) {
            const fixtures::Rgb expected = fixtures::QuadrantColour(order[(i + shift) % 4]);
            const fixtures::Rgb actual = picture.Centre(order[i]);
            EXPECT_TRUE(Near(actual, expected, tolerance))
                << "quadrant " << i << ": " << Describe(actual) << " instead of " << Describe(expected);
        }
    }
}

// A JPEG file named .nef: its one picture, stood upright by its EXIF
// segment's orientation 6, for small and large boxes alike.
TEST_F(Extractor, AJpegNamedNefGivesItsPictureUpright) {
    fixtures::TempFile file(fixtures::MakeJpegFile(fixtures::JpegFileOptions()));
    for (int box : {96, 256}) {
        SCOPED_TRACE(box);
        HRESULT hr = E_FAIL;
        const Picture picture = Thumbnail(file.path(), box, box, &hr);
        EXPECT_EQ(S_OK, hr);
        ASSERT_EQ(box, picture.height);
        // The upright picture is taller than wide, so the height fills the box and the width is
        // rounded down: 96 * 424 / 640 = 63.6 gives 63, and 256 gives 169. The full 424 by 640
        // counts here; nothing is cropped to a raw page's proportions.
        ASSERT_EQ(box * 424 / 640, picture.width);
        const Quadrant order[] = {Quadrant::TopLeft, Quadrant::TopRight, Quadrant::BottomRight, Quadrant::BottomLeft};
        for (int i = 0; i < 4; ++i) {
            // The same clockwise quarter turn as in the test above: each place shows the quadrant
            // one step back in the list.
            const fixtures::Rgb expected = fixtures::QuadrantColour(order[(i + 3) % 4]);
            EXPECT_TRUE(Near(picture.Centre(order[i]), expected, 24)) << "quadrant " << i;
        }
    }
}

TEST_F(Extractor, UpTo160PixelsWideComesFromTheSmallestPicture) {
    // A grey thumbnail and a colour preview tell which one was drawn.
    fixtures::NefOptions options = SampleNef();
    // One sample per pixel makes the thumbnail grey while the preview keeps its colours, so the
    // source of a drawn picture can be read from its pixels and not only from its size.
    options.thumbSamples = 1;
    auto file = Write(options);
    struct Case {
        int width, height;
        bool grey;
        int thumbWidth, thumbHeight;
    };
    // The boxes 160 and 161 stand on either side of the switch. At 160 the cropped thumbnail is
    // drawn at its own size; at 161 the preview takes over, with 161 * 424 / 634 = 107.7 rounded
    // down to 107. For 32, 32 * 103 / 160 = 20.6 gives 20.
    const Case cases[] = {
        {160, 160, true, 160, 103},
        {161, 161, false, 161, 107},
        {32, 32, true, 32, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Picture picture = Thumbnail(file->path(), c.width, c.height);
        ASSERT_EQ(c.thumbWidth, picture.width);
        ASSERT_EQ(c.thumbHeight, picture.height);
        const fixtures::Rgb red = picture.Centre(Quadrant::TopLeft);
        // Equal channels mean grey. Comparing two booleans tests both directions: a grey picture
        // where colour is due fails just as colour does where grey is due.
        EXPECT_EQ(c.grey, red.r == red.g && red.g == red.b) << Describe(red);
    }
}

TEST_F(Extractor, WithoutASizeTheBoxIs32OrTheLastSizeGiven) {
    auto file = Write(SampleNef());
    ComPtr<IExtractImage> extractor;
    ASSERT_EQ(S_OK, CreateLoaded(pixmoor::CLSID_NefExtractor, file->path(), extractor));
    // Extract leaves the bitmap to its caller, so it is deleted here once ReadBitmap has copied
    // the pixels.
    auto extract = [&]() {
        HBITMAP bitmap = nullptr;
        EXPECT_EQ(S_OK, extractor->Extract(&bitmap));
        Picture p = ReadBitmap(bitmap);
        if (bitmap) DeleteObject(bitmap);
        return p;
    };
    // No GetLocation has been called yet, so the box is the built-in 32, and the height is 32 *
    // 103 / 160, rounded down to 20.
    Picture first = extract();
    EXPECT_EQ(32, first.width);
    EXPECT_EQ(20, first.height);

    wchar_t path[MAX_PATH];
    DWORD priority = 0, flags = 0;
    SIZE size = {120, 120};
    extractor->GetLocation(path, MAX_PATH, &priority, &size, 24, &flags);
    // A null size is accepted and leaves the 120 of the call before in force: 120 * 103 / 160 =
    // 77.25 gives the height 77. Were the size reset, the second picture would be 32 wide again.
    extractor->GetLocation(path, MAX_PATH, &priority, nullptr, 24, &flags);
    Picture second = extract();
    EXPECT_EQ(120, second.width);
    EXPECT_EQ(77, second.height);
}

TEST_F(Extractor, ACropWithoutAreaDrawsTheWholePicture) {
    // A 4x2 thumbnail cropped to 3:2 loses 4 columns, all it has.
    fixtures::NefOptions options = SampleNef();
    options.thumbWidth = 4;
    options.thumbHeight = 2;
    // Without the preview, the tiny thumbnail is the only picture left to draw, whatever the box.
    options.preview = false;
    auto file = Write(options);
    Picture picture = Thumbnail(file->path(), 96, 96);
    EXPECT_EQ(96, picture.width);
    // The uncropped 4x2 sets the proportions, 96 * 2 / 4 = 48, which also shows that small
    // pictures are enlarged to the box.
    EXPECT_EQ(48, picture.height);
}

TEST_F(Extractor, TaskStatesFollowExtract) {
    ComPtr<IExtractImage> extractor;
    // Loading a name that does not exist succeeds, since the file is not touched until Extract.
    // That gives the test an object whose Extract is bound to fail.
    ASSERT_EQ(S_OK, CreateLoaded(pixmoor::CLSID_NefExtractor, "C:\\no\\such\\file.nef", extractor));
    ComPtr<IRunnableTask> task;
    ASSERT_EQ(S_OK, extractor->QueryInterface(IID_IRunnableTask, &task));
    EXPECT_EQ(ULONG(IRTIR_TASK_NOT_RUNNING), task->IsRunning());

    EXPECT_EQ(E_POINTER, extractor->Extract(nullptr));
    EXPECT_EQ(ULONG(IRTIR_TASK_NOT_RUNNING), task->IsRunning()) << "a refused call changes nothing";

    // A non-null start value shows that a failing Extract clears the caller's handle, so nobody
    // deletes a bitmap that was never made.
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(1);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), extractor->Extract(&bitmap));
    EXPECT_EQ(nullptr, bitmap);
    // Finished means that Extract has run, not that it succeeded.
    EXPECT_EQ(ULONG(IRTIR_TASK_FINISHED), task->IsRunning());

    // Run reports success without changing the state, and the three refused controls leave it
    // alone too, as the last check confirms.
    EXPECT_EQ(S_OK, task->Run());
    EXPECT_EQ(E_NOTIMPL, task->Kill(TRUE));
    EXPECT_EQ(E_NOTIMPL, task->Suspend());
    EXPECT_EQ(E_NOTIMPL, task->Resume());
    EXPECT_EQ(ULONG(IRTIR_TASK_FINISHED), task->IsRunning());
}

// Never S_OK without a bitmap: a file that gives none says why, in the
// codes the system's own handlers use.
TEST_F(Extractor, AFileWithoutAPictureFailsWithItsReason) {
    fixtures::TempFile text(fixtures::Bytes{'n', 'o', 't', ' ', 'a', ' ', 'T', 'I', 'F', 'F'});
    fixtures::NefOptions rawOnly = SampleNef();
    rawOnly.thumbnail = false;
    rawOnly.preview = false;
    auto raw = Write(rawOnly);
    // The added suffix names a missing file in a folder that does exist, which gives
    // ERROR_FILE_NOT_FOUND; the made-up folder in the next case gives ERROR_PATH_NOT_FOUND.
    const std::string missing = text.path() + ".gone.nef";
    const struct {
        std::string path;
        HRESULT result;
    } cases[] = {
        {missing, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {"C:\\no\\such\\file.nef", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
        {text.path(), WINCODEC_ERR_UNKNOWNIMAGEFORMAT},
        {raw->path(), WINCODEC_ERR_BADIMAGE},
    };
    for (const auto& c : cases) {
        for (int box : {96, 256}) {
            // Starts as S_OK, which no case expects, so a result that was never written cannot
            // pass for a failure.
            HRESULT hr = S_OK;
            EXPECT_EQ(0, Thumbnail(c.path, box, box, &hr).width) << c.path;
            EXPECT_EQ(c.result, hr) << c.path << " in " << box;
        }
    }
}

TEST_F(Extractor, DateStampIsTheFilesLastWriteTime) {
    auto file = Write(SampleNef());
    ComPtr<IExtractImage2> extractor;
    ASSERT_EQ(S_OK, CreateLoaded(pixmoor::CLSID_NefExtractor, file->path(), extractor));

    FILETIME expected = {};
    HANDLE handle = CreateFileA(file->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, handle);
    GetFileTime(handle, nullptr, nullptr, &expected);
    CloseHandle(handle);

    // The odd start value shows that the stamp is really written: with the file's time on success
    // and, further down, with zero in its low half when the file is missing.
    FILETIME stamp = {1, 1};
    ASSERT_EQ(S_OK, extractor->GetDateStamp(&stamp));
    EXPECT_EQ(expected.dwLowDateTime, stamp.dwLowDateTime);
    EXPECT_EQ(expected.dwHighDateTime, stamp.dwHighDateTime);
    EXPECT_EQ(E_POINTER, extractor->GetDateStamp(nullptr));

    ComPtr<IExtractImage2> missing;
    ASSERT_EQ(S_OK, CreateLoaded(pixmoor::CLSID_NefExtractor, "C:\\no\\such\\file.nef", missing));
    stamp = FILETIME{1, 1};
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), missing->GetDateStamp(&stamp));
    EXPECT_EQ(0u, stamp.dwLowDateTime);
}

// What IPersistFile::Load keeps of a name, seen through GetLocation's path.
std::wstring StoredName(const wchar_t* name) {
    ComPtr<IExtractImage> extractor;
    // The empty name only serves to get an object; the Load below replaces it. Failures come back
    // as marker texts, which then show up in the caller's comparison.
    if (FAILED(CreateLoaded(pixmoor::CLSID_NefExtractor, "", extractor))) return L"<no extractor>";
    ComPtr<IPersistFile> persist;
    extractor->QueryInterface(IID_IPersistFile, &persist);
    if (persist->Load(name, STGM_READ) != S_OK) return L"<Load failed>";
    wchar_t path[MAX_PATH] = L"untouched";
    DWORD priority = 0, flags = 0;
    extractor->GetLocation(path, MAX_PATH, &priority, nullptr, 24, &flags);
    return path;
}

// The name as the shell gave it, in any script and of any length; the
// shell's buffer gets as much as it holds.
TEST_F(Extractor, LoadKeepsTheNameAsGiven) {
    // Three characters of drive, 252 of n and four of extension make 259, the most a MAX_PATH
    // buffer holds beside its null. One more character is cut by GetLocation, so both names read
    // back alike.
    const std::wstring longest = L"C:\\" + std::wstring(MAX_PATH - 1 - 3 - 4, L'n') + L".nef";
    ASSERT_EQ(size_t(MAX_PATH - 1), longest.size());
    EXPECT_EQ(longest, StoredName(longest.c_str()));
    EXPECT_EQ(longest, StoredName((longest + L"x").c_str())) << "cut to the buffer of MAX_PATH";
    EXPECT_EQ(L"", StoredName(nullptr));
    EXPECT_EQ(L"C:\\\x4E2D\x6587.nef", StoredName(L"C:\\\x4E2D\x6587.nef"));
    // The two escapes are one surrogate pair, which must come through as two unchanged UTF-16
    // units.
    EXPECT_EQ(L"C:\\\xD83D\xDCF7 shot.nef", StoredName(L"C:\\\xD83D\xDCF7 shot.nef"));

    ComPtr<IPersistFile> persist;
    ASSERT_EQ(S_OK, CreateLoaded(pixmoor::CLSID_NefExtractor, "C:\\a.nef", persist));
    CLSID clsid;
    LPOLESTR current = nullptr;
    EXPECT_EQ(E_NOTIMPL, persist->GetCurFile(&current));
    EXPECT_EQ(nullptr, current);
    EXPECT_EQ(E_NOTIMPL, persist->GetClassID(&clsid));
    EXPECT_EQ(E_NOTIMPL, persist->IsDirty());
    EXPECT_EQ(E_NOTIMPL, persist->Save(L"C:\\b.nef", TRUE));
    EXPECT_EQ(E_NOTIMPL, persist->SaveCompleted(L"C:\\b.nef"));
}

}  // namespace
}  // namespace comtest
