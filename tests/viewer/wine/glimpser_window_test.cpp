// Glimpser.exe as a user meets it: started on a file with the pointer
// somewhere on the screen, its window found by class, its pixels read back
// from the screen, its buttons pressed with real mouse input.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures/fixtures.h"
#include "support/glimpser_window.h"
#include "support/screen_capture.h"
#include "support/wide_files.h"
#include "win32/widetext.h"

namespace {

constexpr COLORREF kBackground = RGB(238, 242, 251);
constexpr COLORREF kFrame = RGB(0, 0, 0);
constexpr int32_t kCanvas = 512;
constexpr int32_t kWindowWidth = 560;
constexpr int32_t kWindowHeight = 591;

// ---- files ------------------------------------------------------------------

// A folder with a blank in its name, holding the test's NEF files.
const std::string& Folder() {
    static const std::string folder = [] {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        std::string f = std::string(temp) + "glimpser window tests " + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(f.c_str(), nullptr);
        return f;
    }();
    return folder;
}

std::string Write(const std::string& name, const fixtures::Bytes& bytes) {
    const std::string path = Folder() + "\\" + name;
    EXPECT_TRUE(fixtures::WriteFile(path, bytes)) << path;
    return path;
}

// The landscape fixture: a 640 by 424 JPEG preview of four coloured
// quadrants, a 3008 by 2000 raw page, the thumbnail in the first directory.
fixtures::NefOptions Landscape() { return fixtures::NefOptions(); }

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// ---- the program ------------------------------------------------------------

bool HasDisplay() { return GetEnvironmentVariableA("DISPLAY", nullptr, 0) > 0; }

// Moves the pointer with real input, so that the window sees the moves.
void MovePointer(POINT screen) {
    const int32_t width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = LONG((int64_t(screen.x) * 65536 + width - 1) / width);
    move.mi.dy = LONG((int64_t(screen.y) * 65536 + height - 1) / height);
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &move, sizeof move);
}

void PressAndRelease() {
    INPUT clicks[2] = {};
    clicks[0].type = clicks[1].type = INPUT_MOUSE;
    clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, clicks, sizeof clicks[0]);
}

// One run of Glimpser.exe; a process still running at the end is stopped.
class Glimpser {
public:
    // Places the pointer, then starts the program with the given text after
    // its name.
    // The line is UTF-16, as the shell starts programs.
    Glimpser(const std::wstring& arguments, POINT pointer) {
        SetCursorPos(pointer.x, pointer.y);
        std::wstring line = L"\"" + win32::AnsiToWide(PIXMOOR_GLIMPSER_EXE) + L"\"" +
                            (arguments.empty() ? L"" : L" " + arguments);
        std::vector<wchar_t> buffer(line.begin(), line.end());
        buffer.push_back(L'\0');
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // Under a busy Wine a start can fail: one more try before the test
        // calls it a failure; Why() names what happened.
        for (int attempt = 0; attempt < 2 && !started_; ++attempt) {
            started_ = CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                      &process_) != 0;
            if (!started_) startError_ = GetLastError();
        }
    }
    Glimpser(const std::string& arguments, POINT pointer) : Glimpser(win32::AnsiToWide(arguments), pointer) {}
    explicit Glimpser(const std::string& arguments) : Glimpser(arguments, POINT{512, 400}) {}
    explicit Glimpser(const std::wstring& arguments) : Glimpser(arguments, POINT{512, 400}) {}
    ~Glimpser() {
        if (!started_) return;
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_.hProcess, 1);
            WaitForSingleObject(process_.hProcess, 5000);
        }
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    Glimpser(const Glimpser&) = delete;
    Glimpser& operator=(const Glimpser&) = delete;

    bool Started() const { return started_; }

    // Why Window() found nothing, for the failure message.
    std::string Why() {
        if (!started_) return "CreateProcess failed with error " + std::to_string(startError_);
        DWORD code = 0;
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0 && GetExitCodeProcess(process_.hProcess, &code))
            return "the program ended with code " + std::to_string(code) + " before it showed a window";
        return "no window of the program's came in time";
    }

    // The visible window of class GLIMPSER that this process made; null
    // when the process ends first or none comes within the time.
    HWND Window(DWORD waitMs = 20000) {
        if (window_) return window_;
        for (DWORD waited = 0; started_ && waited < waitMs; waited += 50) {
            if (HWND found = testsupport::FindGlimpserWindow(process_.dwProcessId)) {
                window_ = found;
                // Let the first paint reach the screen.
                Sleep(300);
                return window_;
            }
            if (WaitForSingleObject(process_.hProcess, 50) == WAIT_OBJECT_0) return nullptr;
        }
        return nullptr;
    }

    // Whether the process ended within the time, and with which code.
    bool Ended(DWORD waitMs, DWORD* code) {
        if (WaitForSingleObject(process_.hProcess, waitMs) != WAIT_OBJECT_0) return false;
        GetExitCodeProcess(process_.hProcess, code);
        return true;
    }

    SIZE ClientSize() {
        RECT r{};
        GetClientRect(Window(), &r);
        return SIZE{r.right, r.bottom};
    }
    POINT ToScreen(POINT client) {
        ClientToScreen(Window(), &client);
        return client;
    }
    POINT CanvasOrigin() {
        const SIZE s = ClientSize();
        return POINT{(s.cx - kCanvas) / 2, (s.cy - kCanvas) / 2};
    }

    // The 512 by 512 canvas square as the screen shows it.
    testsupport::ScreenPixels Canvas() {
        const POINT o = ToScreen(CanvasOrigin());
        return testsupport::CaptureScreen(RECT{o.x, o.y, o.x + kCanvas, o.y + kCanvas});
    }
    testsupport::ScreenPixels Client() {
        const SIZE s = ClientSize();
        const POINT o = ToScreen(POINT{0, 0});
        return testsupport::CaptureScreen(RECT{o.x, o.y, o.x + s.cx, o.y + s.cy});
    }

    // A click at a client point with real mouse input: the pointer moves
    // there first, so that the window sees it arrive.
    void Click(POINT client) {
        const POINT target = ToScreen(client);
        MovePointer(POINT{target.x - 3, target.y - 3});
        Sleep(50);
        MovePointer(target);
        Sleep(100);
        POINT now{};
        GetCursorPos(&now);
        EXPECT_EQ(now.x, target.x);
        EXPECT_EQ(now.y, target.y);
        PressAndRelease();
    }

private:
    bool started_ = false;
    DWORD startError_ = 0;
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
};

// ---- looking at pixels ----------------------------------------------------

bool Near(COLORREF a, COLORREF b, int tolerance) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

COLORREF Quadrant(fixtures::Quadrant q) {
    const fixtures::Rgb c = fixtures::QuadrantColour(q);
    return RGB(c.r, c.g, c.b);
}

std::string Describe(COLORREF c) {
    return "RGB(" + std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," +
           std::to_string(GetBValue(c)) + ")";
}

// The picture inside its frame, as canvas pixels (frame excluded).
struct PictureArea {
    int32_t x, y, width, height;
};

// The frame line runs round the picture area, one pixel outside it, with
// background beyond it; the picture's quadrants, sampled at their centres,
// have the colours given (top left, top right, bottom left, bottom right).
void ExpectFramedPicture(const testsupport::ScreenPixels& canvas, const PictureArea& p,
                         const COLORREF (&quadrants)[4]) {
    ASSERT_EQ(canvas.width, kCanvas);
    ASSERT_EQ(canvas.height, kCanvas);
    const int32_t left = p.x - 1, top = p.y - 1, right = p.x + p.width, bottom = p.y + p.height;
    for (int32_t x : {left, p.x + p.width / 3, right}) {
        EXPECT_EQ(canvas.At(x, top), kFrame) << "frame top at x " << x;
        EXPECT_EQ(canvas.At(x, bottom), kFrame) << "frame bottom at x " << x;
    }
    for (int32_t y : {top, p.y + p.height / 3, bottom}) {
        EXPECT_EQ(canvas.At(left, y), kFrame) << "frame left at y " << y;
        EXPECT_EQ(canvas.At(right, y), kFrame) << "frame right at y " << y;
    }
    if (top > 0) {
        EXPECT_EQ(canvas.At(p.x + 5, top - 1), kBackground) << "above the frame";
    }
    if (bottom < kCanvas - 1) {
        EXPECT_EQ(canvas.At(p.x + 5, bottom + 1), kBackground) << "below the frame";
    }
    if (left > 0) {
        EXPECT_EQ(canvas.At(left - 1, p.y + 5), kBackground) << "left of the frame";
    }
    if (right < kCanvas - 1) {
        EXPECT_EQ(canvas.At(right + 1, p.y + 5), kBackground) << "right of the frame";
    }
    // Just inside the frame is picture, not frame or background.
    EXPECT_NE(canvas.At(p.x, p.y + p.height / 4), kFrame);
    EXPECT_NE(canvas.At(p.x, p.y + p.height / 4), kBackground);

    const int32_t xs[2] = {p.x + p.width / 4, p.x + 3 * p.width / 4};
    const int32_t ys[2] = {p.y + p.height / 4, p.y + 3 * p.height / 4};
    for (int i = 0; i < 4; ++i) {
        const COLORREF seen = canvas.At(xs[i % 2], ys[i / 2]);
        EXPECT_TRUE(Near(seen, quadrants[i], 40)) << "quadrant " << i << ": " << Describe(seen) << " for "
                                                  << Describe(quadrants[i]);
    }
}

// Every pixel of the canvas is background.
void ExpectEmptyCanvas(const testsupport::ScreenPixels& canvas) {
    ASSERT_EQ(canvas.width, kCanvas);
    int32_t other = 0;
    for (int32_t y = 0; y < canvas.height; ++y)
        for (int32_t x = 0; x < canvas.width; ++x)
            if (canvas.At(x, y) != kBackground) ++other;
    EXPECT_EQ(other, 0) << "pixels of the canvas that are not background";
}

// The landscape fixture on the canvas: its 634 by 424 crop (3 columns off
// each side, the proportions of the 3008 by 2000 raw page) fitted 510 by 341.
constexpr PictureArea kLandscapeArea{1, 85, 510, 341};
const COLORREF kUpright[4] = {Quadrant(fixtures::Quadrant::TopLeft), Quadrant(fixtures::Quadrant::TopRight),
                              Quadrant(fixtures::Quadrant::BottomLeft), Quadrant(fixtures::Quadrant::BottomRight)};
// A quarter turn clockwise: the bottom-left quadrant comes to the top left.
const COLORREF kClockwise[4] = {kUpright[2], kUpright[0], kUpright[3], kUpright[1]};
const COLORREF kCounterClockwise[4] = {kUpright[1], kUpright[3], kUpright[0], kUpright[2]};
// The same picture standing upright: 341 by 510.
constexpr PictureArea kPortraitArea{85, 1, 341, 510};
// The landscape canvas turned whole: the spare pixel below the picture goes
// to the left side with a clockwise turn, and stays right with the other.
constexpr PictureArea kTurnedClockwiseArea{86, 1, 341, 510};
constexpr PictureArea kTurnedCounterClockwiseArea{85, 1, 341, 510};

class GlimpserWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HasDisplay()) GTEST_SKIP() << "no X display for Wine's windows (scripts/test.sh starts Xvfb)";
    }
};

// The rotate buttons in the client area, as the window first placed them.
POINT RotateRightCentre(SIZE client) { return POINT{client.cx / 2 - 12, client.cy - 22 + 11}; }
POINT RotateLeftCentre(SIZE client) { return POINT{client.cx / 2 + 12, client.cy - 22 + 11}; }

// Waits until the canvas differs from before and has stopped changing (a
// button's own image may change first), or the time is up.
testsupport::ScreenPixels NextCanvas(Glimpser& g, const testsupport::ScreenPixels& before) {
    testsupport::ScreenPixels now = g.Canvas();
    for (int i = 0; i < 50; ++i) {
        Sleep(150);
        testsupport::ScreenPixels again = g.Canvas();
        if (again.bgr == now.bgr && now.bgr != before.bgr) break;
        now = std::move(again);
    }
    return now;
}

// ---- start-up and placement ---------------------------------------------------

struct PlaceCase {
    const char* what;
    // Pointer in pixels from the work area's edges; -1: in the middle that way.
    int32_t fromLeft, fromTop, fromRight, fromBottom;
};

class Placement : public GlimpserWindow, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(Placement, OuterRectangle) {
    const PlaceCase& c = GetParam();
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    POINT pointer{(work.left + work.right) / 2, (work.top + work.bottom) / 2};
    if (c.fromLeft >= 0) pointer.x = work.left + c.fromLeft;
    if (c.fromRight >= 0) pointer.x = work.right - 1 - c.fromRight;
    if (c.fromTop >= 0) pointer.y = work.top + c.fromTop;
    if (c.fromBottom >= 0) pointer.y = work.bottom - 1 - c.fromBottom;

    Glimpser g(Quoted(Write("place.nef", fixtures::MakeNef(Landscape()))), pointer);
    ASSERT_TRUE(g.Started());
    HWND window = g.Window();
    ASSERT_NE(window, nullptr) << c.what << ": " << g.Why();
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, kWindowWidth) << c.what;
    EXPECT_EQ(r.bottom - r.top, kWindowHeight) << c.what;

    // Centred on the pointer when there is room; near a corner, on the
    // work area's edges there.
    if (c.fromLeft < 0 && c.fromRight < 0) {
        EXPECT_EQ(r.left, pointer.x - 280) << c.what;
    }
    if (c.fromTop < 0 && c.fromBottom < 0) {
        EXPECT_EQ(r.top, pointer.y - 295) << c.what;
    }
    if (c.fromLeft >= 0) {
        EXPECT_EQ(r.left, work.left) << c.what;
    }
    if (c.fromRight >= 0) {
        EXPECT_EQ(r.right, work.right) << c.what;
    }
    if (c.fromTop >= 0) {
        EXPECT_EQ(r.top, work.top) << c.what;
    }
    if (c.fromBottom >= 0) {
        EXPECT_EQ(r.bottom, work.bottom) << c.what;
    }

    char title[64] = {};
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, "NEF Preview");
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
}

INSTANTIATE_TEST_SUITE_P(Pointer, Placement,
                         ::testing::Values(PlaceCase{"middle", -1, -1, -1, -1},
                                           PlaceCase{"near the top-left corner", 4, 4, -1, -1},
                                           PlaceCase{"near the top-right corner", -1, 4, 4, -1},
                                           PlaceCase{"near the bottom-left corner", 4, -1, -1, 4},
                                           PlaceCase{"near the bottom-right corner", -1, -1, 4, 4}));

// The strings, the icon and the six button images, as the program's
// resources hold them.
TEST(GlimpserResources, StringsIconAndButtonImages) {
    HMODULE module = LoadLibraryExA(PIXMOOR_GLIMPSER_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    char text[100] = {};
    ASSERT_GT(LoadStringA(module, 103, text, sizeof text), 0);
    EXPECT_STREQ(text, "NEF Preview");
    ASSERT_GT(LoadStringA(module, 109, text, sizeof text), 0);
    EXPECT_STREQ(text, "GLIMPSER");

    HRSRC group = FindResourceA(module, MAKEINTRESOURCEA(107), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    const auto* dir = static_cast<const uint8_t*>(LockResource(LoadResource(module, group)));
    ASSERT_EQ(dir[4], 3) << "icon sizes";
    const uint8_t sizes[3] = {48, 32, 16};
    for (int i = 0; i < 3; ++i) {
        const uint8_t* entry = dir + 6 + 14 * i;
        EXPECT_EQ(entry[0], sizes[i]);
        EXPECT_EQ(entry[2], 0) << "256 colours";
        EXPECT_EQ(entry[6], 8) << "bits per pixel";
    }

    for (int id = 129; id <= 134; ++id) {
        HRSRC bitmap = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));  // RT_BITMAP
        ASSERT_NE(bitmap, nullptr) << id;
        EXPECT_EQ(SizeofResource(module, bitmap), 1592u) << id;
        const auto* header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(module, bitmap)));
        EXPECT_EQ(header->biWidth, 24) << id;
        EXPECT_EQ(header->biHeight, 22) << id;
        EXPECT_EQ(header->biBitCount, 8) << id;
        // The corner is the window's background in every image: rest images
        // show a bare glyph, the faces are rounded.
        const auto* palette = reinterpret_cast<const RGBQUAD*>(header + 1);
        const uint8_t corner = reinterpret_cast<const uint8_t*>(palette + 256)[0];
        EXPECT_EQ(RGB(palette[corner].rgbRed, palette[corner].rgbGreen, palette[corner].rgbBlue), kBackground) << id;
    }
    FreeLibrary(module);
}

TEST_F(GlimpserWindow, EmptyCommandLineEndsAtOnceWithoutWindow) {
    for (const char* line : {"", "\"\"", "\""}) {
        Glimpser g(line);
        ASSERT_TRUE(g.Started());
        DWORD code = 1;
        ASSERT_TRUE(g.Ended(20000, &code)) << "[" << line << "]";
        EXPECT_EQ(code, 0u) << "[" << line << "]";
        EXPECT_EQ(g.Window(0), nullptr) << "[" << line << "]";
    }
}

// ---- the canvas -------------------------------------------------------------------

TEST_F(GlimpserWindow, LandscapeFramedAndCentred) {
    Glimpser g(Quoted(Write("landscape.nef", fixtures::MakeNef(Landscape()))));
    ASSERT_NE(g.Window(), nullptr) << g.Why();
    const testsupport::ScreenPixels client = g.Client();
    const POINT o = g.CanvasOrigin();
    // The window's background round the canvas.
    EXPECT_EQ(client.At(2, 2), kBackground);
    EXPECT_EQ(client.At(o.x - 1, o.y + 100), kBackground);
    ExpectFramedPicture(g.Canvas(), kLandscapeArea, kUpright);

    // Both buttons at rest: a glyph on the background, side by side at the centre.
    const SIZE s = g.ClientSize();
    int32_t glyph = 0;
    for (int32_t y = s.cy - 22; y < s.cy; ++y)
        for (int32_t x = s.cx / 2 - 24; x < s.cx / 2 + 24; ++x)
            if (client.At(x, y) != kBackground) ++glyph;
    EXPECT_GT(glyph, 100) << "button glyphs";

    // Kept as the picture of the real window.
    EXPECT_TRUE(testsupport::WriteBitmapFile(PIXMOOR_ARTIFACT_DIR "/glimpser-window.bmp", client));
}

struct OrientationCase {
    int orientation;
    const COLORREF* quadrants;
};

class Orientation : public GlimpserWindow, public ::testing::WithParamInterface<OrientationCase> {};

// The first directory's orientation reaches the preview: the picture stands
// upright, its crop turned with it.
TEST_P(Orientation, PreviewTurned) {
    fixtures::NefOptions options = Landscape();
    options.orientation = GetParam().orientation;
    Glimpser g(Quoted(Write("turned.nef", fixtures::MakeNef(options))));
    ASSERT_NE(g.Window(), nullptr) << g.Why();
    const COLORREF* q = GetParam().quadrants;
    const COLORREF quadrants[4] = {q[0], q[1], q[2], q[3]};
    ExpectFramedPicture(g.Canvas(), kPortraitArea, quadrants);
}

INSTANTIATE_TEST_SUITE_P(Tag, Orientation,
                         ::testing::Values(OrientationCase{6, kClockwise}, OrientationCase{8, kCounterClockwise}));

// Only the part with the proportions of the largest page is shown: a raw
// page of 3008 by 1000 leaves a band of 640 by 209 from the middle of the
// preview, fitted 510 by 166.
TEST_F(GlimpserWindow, CropToTheLargestPage) {
    fixtures::NefOptions options = Landscape();
    options.rawHeight = 1000;
    Glimpser g(Quoted(Write("band.nef", fixtures::MakeNef(options))));
    ASSERT_NE(g.Window(), nullptr) << g.Why();
    ExpectFramedPicture(g.Canvas(), PictureArea{1, 173, 510, 166}, kUpright);
}

struct EmptyCase {
    const char* what;
    std::string (*arguments)();
};

class EmptyCanvas : public GlimpserWindow, public ::testing::WithParamInterface<EmptyCase> {};

// No picture: the window opens all the same, with the background alone.
TEST_P(EmptyCanvas, WindowOpensEmpty) {
    Glimpser g(GetParam().arguments());
    HWND window = g.Window();
    ASSERT_NE(window, nullptr) << GetParam().what << ": " << g.Why();
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, kWindowWidth);
    ExpectEmptyCanvas(g.Canvas());
}

INSTANTIATE_TEST_SUITE_P(
    Files, EmptyCanvas,
    ::testing::Values(EmptyCase{"no decodable picture",
                                [] {
                                    fixtures::NefOptions options = Landscape();
                                    options.thumbnail = false;
                                    options.preview = false;
                                    return Quoted(Write("rawonly.nef", fixtures::MakeNef(options)));
                                }},
                      EmptyCase{"not a TIFF",
                                [] {
                                    const std::string text = "II is not enough: this is plain text.";
                                    return Quoted(Write("text.nef", fixtures::Bytes(text.begin(), text.end())));
                                }},
                      EmptyCase{"missing file", [] { return Quoted(Folder() + "\\no such file.nef"); }},
                      // Naming a file only when cut short: never shown cut.
                      EmptyCase{"path longer than the file's name", [] {
                                    const std::string path = Write("landscape.nef", fixtures::MakeNef(Landscape()));
                                    return Quoted(path + std::string(300, ' ') + "x");
                                }}));

struct LineCase {
    const char* what;
    std::string (*arguments)(const std::string& path);
};

class CommandLine : public GlimpserWindow, public ::testing::WithParamInterface<LineCase> {};

// A path with blanks names the same file quoted, unquoted, and quoted with
// more text behind it.
TEST_P(CommandLine, PathWithBlanks) {
    const std::string path = Write("with blanks.nef", fixtures::MakeNef(Landscape()));
    Glimpser g(GetParam().arguments(path));
    ASSERT_NE(g.Window(), nullptr) << GetParam().what << ": " << g.Why();
    ExpectFramedPicture(g.Canvas(), kLandscapeArea, kUpright);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLine,
    ::testing::Values(LineCase{"quoted", [](const std::string& p) { return Quoted(p); }},
                      LineCase{"unquoted", [](const std::string& p) { return p; }},
                      LineCase{"quoted, then a blank", [](const std::string& p) { return Quoted(p) + " "; }},
                      LineCase{"quoted, then another argument",
                               [](const std::string& p) { return Quoted(p) + " /x \"other.nef\""; }}));

// A name of any script, in a folder of another, and one past MAX_PATH,
// started as the shell starts programs (CreateProcessW): the same canvas as
// the plain name, under the same title.
TEST_F(GlimpserWindow, NamesOfAnyScriptShowTheSameCanvas) {
    const fixtures::Bytes file = fixtures::MakeNef(Landscape());
    testsupport::WideFolder plainFolder(L"plain"), folder;
    testsupport::ScreenPixels plain;
    {
        Glimpser g(L"\"" + plainFolder.Write(L"plain.nef", file) + L"\"");
        ASSERT_NE(g.Window(), nullptr) << g.Why();
        plain = g.Canvas();
        ExpectFramedPicture(plain, kLandscapeArea, kUpright);
    }
    std::vector<std::wstring> paths;
    for (const std::wstring& name : testsupport::ScriptNames()) paths.push_back(folder.Write(name, file));
    paths.push_back(folder.Write(testsupport::ScriptNames()[2], file, folder.Deep(3)));
    for (const std::wstring& path : paths) {
        SCOPED_TRACE(win32::WideToUtf8(path));
        ASSERT_FALSE(path.empty());
        Glimpser g(L"\"" + path + L"\"");
        HWND window = g.Window();
        ASSERT_NE(window, nullptr) << g.Why();
        wchar_t title[100] = {};
        GetWindowTextW(window, title, 100);
        EXPECT_EQ(std::wstring(title), L"NEF Preview");
        EXPECT_TRUE(g.Canvas().bgr == plain.bgr) << "the canvas of the plain name";
    }
    // Not there under such a name either: the empty canvas.
    Glimpser missing(L"\"" + folder.path() + L"\\" + L"\x5199 missing.nef\"");
    ASSERT_NE(missing.Window(), nullptr) << missing.Why();
    ExpectEmptyCanvas(missing.Canvas());
}

// ---- turning ----------------------------------------------------------------------

TEST_F(GlimpserWindow, RotateButtonsTurnTheCanvas) {
    Glimpser g(Quoted(Write("turn.nef", fixtures::MakeNef(Landscape()))));
    ASSERT_NE(g.Window(), nullptr) << g.Why();
    const SIZE client = g.ClientSize();
    const testsupport::ScreenPixels first = g.Canvas();
    ExpectFramedPicture(first, kLandscapeArea, kUpright);

    // The whole canvas turns, frame included: the landscape stands upright.
    g.Click(RotateRightCentre(client));
    const testsupport::ScreenPixels once = NextCanvas(g, first);
    ExpectFramedPicture(once, kTurnedClockwiseArea, kClockwise);

    // Three more turns the same way give the first canvas back exactly.
    testsupport::ScreenPixels now = once;
    for (int i = 0; i < 3; ++i) {
        g.Click(RotateRightCentre(client));
        now = NextCanvas(g, now);
    }
    EXPECT_EQ(now.bgr, first.bgr) << "four clockwise turns";

    // The other button turns the other way; back and forth restores.
    g.Click(RotateLeftCentre(client));
    const testsupport::ScreenPixels left = NextCanvas(g, now);
    ExpectFramedPicture(left, kTurnedCounterClockwiseArea, kCounterClockwise);
    g.Click(RotateRightCentre(client));
    EXPECT_EQ(NextCanvas(g, left).bgr, first.bgr) << "counter-clockwise, then clockwise";

    DWORD code = 0;
    EXPECT_FALSE(g.Ended(0, &code)) << "a button click does not close the window";
}

// After a resize the canvas is centred again while the buttons stay where
// they were first placed; where their row then lies over the canvas square,
// a click on a button turns the picture and does not end the program.
TEST_F(GlimpserWindow, ButtonOverTheCanvasAfterResizeTurns) {
    // High enough on the screen that the taller window still fits.
    Glimpser g(Quoted(Write("resize.nef", fixtures::MakeNef(Landscape()))), POINT{512, 320});
    HWND window = g.Window();
    ASSERT_NE(window, nullptr) << g.Why();
    const SIZE first = g.ClientSize();
    ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, kWindowWidth, kWindowHeight + 80, SWP_NOMOVE | SWP_NOZORDER));
    Sleep(500);
    const SIZE bigger = g.ClientSize();
    ASSERT_EQ(bigger.cy, first.cy + 80);
    const POINT origin = g.CanvasOrigin();
    const POINT button = RotateRightCentre(first);
    ASSERT_LE(button.y, origin.y + kCanvas) << "the button row lies over the canvas square";

    const testsupport::ScreenPixels before = g.Canvas();
    // The canvas moved down with the centre, the frame with it.
    ExpectFramedPicture(before, kLandscapeArea, kUpright);
    // The buttons did not: their glyphs are still at the first place.
    const testsupport::ScreenPixels client = g.Client();
    int32_t glyph = 0;
    for (int32_t y = first.cy - 22; y < first.cy; ++y)
        for (int32_t x = first.cx / 2 - 24; x < first.cx / 2 + 24; ++x)
            if (client.At(x, y) != kBackground && client.At(x, y) != kFrame) ++glyph;
    EXPECT_GT(glyph, 100) << "button glyphs at their first place";

    g.Click(button);
    const testsupport::ScreenPixels turned = NextCanvas(g, before);
    DWORD code = 0;
    EXPECT_FALSE(g.Ended(1000, &code)) << "a click on a button over the canvas does not end the program";
    // The button's own pixels lie on the canvas capture; look away from them.
    ExpectFramedPicture(turned, kTurnedClockwiseArea, kClockwise);
}

// ---- keys ---------------------------------------------------------------------------

// A key pressed and released with real keyboard input, to whichever window
// has the focus.
void PressKey(WORD key) {
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = key;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof keys[0]);
}

// Without a click first: the window takes the focus when it opens.
TEST_F(GlimpserWindow, ArrowKeysTurnAndEscapeCloses) {
    Glimpser g(Quoted(Write("keys.nef", fixtures::MakeNef(Landscape()))));
    ASSERT_NE(g.Window(), nullptr) << g.Why();
    EXPECT_EQ(GetForegroundWindow(), g.Window());
    const testsupport::ScreenPixels first = g.Canvas();
    ExpectFramedPicture(first, kLandscapeArea, kUpright);

    PressKey(VK_RIGHT);
    const testsupport::ScreenPixels right = NextCanvas(g, first);
    ExpectFramedPicture(right, kTurnedClockwiseArea, kClockwise);
    PressKey(VK_LEFT);
    EXPECT_EQ(NextCanvas(g, right).bgr, first.bgr) << "right, then left";
    PressKey(VK_LEFT);
    ExpectFramedPicture(NextCanvas(g, first), kTurnedCounterClockwiseArea, kCounterClockwise);

    PressKey(VK_UP);  // answers nothing
    DWORD code = 1;
    EXPECT_FALSE(g.Ended(300, &code));
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(g.Ended(20000, &code)) << "Escape closes";
    EXPECT_EQ(code, 0u);
}

// ---- a JPEG file named .nef ----------------------------------------------------------

// Its EXIF segment's orientation 6 stands the 640 by 424 picture upright;
// the crop is the whole picture, fitted 337 by 510.
TEST_F(GlimpserWindow, AJpegNamedNefStandsUpright) {
    Glimpser g(Quoted(Write("jpeg.nef", fixtures::MakeJpegFile(fixtures::JpegFileOptions()))));
    ASSERT_NE(g.Window(), nullptr) << g.Why();
    ExpectFramedPicture(g.Canvas(), PictureArea{87, 1, 337, 510}, kClockwise);
}

// ---- ending -------------------------------------------------------------------------

struct ClickCase {
    const char* what;
    // Client point relative to the canvas origin.
    int32_t dx, dy;
    bool ends;
};

class Click : public GlimpserWindow, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(Click, EndsOnlyOnTheCanvas) {
    const ClickCase& c = GetParam();
    Glimpser g(Quoted(Write("click.nef", fixtures::MakeNef(Landscape()))));
    ASSERT_NE(g.Window(), nullptr) << g.Why();
    const POINT o = g.CanvasOrigin();
    g.Click(POINT{o.x + c.dx, o.y + c.dy});
    DWORD code = 1;
    if (c.ends) {
        ASSERT_TRUE(g.Ended(10000, &code)) << c.what;
        EXPECT_EQ(code, 0u) << c.what;
    } else {
        EXPECT_FALSE(g.Ended(1500, &code)) << c.what;
        // It still ends when the picture is clicked.
        g.Click(POINT{o.x + 256, o.y + 256});
        ASSERT_TRUE(g.Ended(10000, &code)) << c.what;
        EXPECT_EQ(code, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Points, Click,
                         ::testing::Values(ClickCase{"in the picture", 256, 256, true},
                                           ClickCase{"on the square's far corner", kCanvas, kCanvas, true},
                                           ClickCase{"on the canvas background above the picture", 256, 20, true},
                                           ClickCase{"in the margin left of the canvas", -3, 256, false},
                                           ClickCase{"in the margin above the canvas", 256, -3, false}));

// Closing the window ends the program with code 0 as well.
TEST_F(GlimpserWindow, CloseEndsWithZero) {
    Glimpser g(Quoted(Write("close.nef", fixtures::MakeNef(Landscape()))));
    HWND window = g.Window();
    ASSERT_NE(window, nullptr) << g.Why();
    PostMessageA(window, WM_CLOSE, 0, 0);
    DWORD code = 1;
    ASSERT_TRUE(g.Ended(10000, &code));
    EXPECT_EQ(code, 0u);
}

}  // namespace
