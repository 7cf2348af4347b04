// The shell's ways of opening a .nef once Pixmoor.dll is registered:
// ShellExecuteEx with the "Preview" verb and with the default verb, and a
// window started by `start` (run by shell_verbs_test.sh). Each must open
// Glimpser's window on that file: found by its class, showing the file's
// picture the right way up.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>

#include "fixtures/fixtures.h"
#include "support/glimpser_window.h"
#include "support/screen_capture.h"

namespace {

constexpr int32_t kCanvas = 512;
constexpr COLORREF kBackground = RGB(238, 242, 251);

std::string Folder() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    return std::string(temp);
}

std::string Write(const std::string& name, const fixtures::Bytes& bytes) {
    const std::string path = Folder() + name;
    EXPECT_TRUE(fixtures::WriteFile(path, bytes)) << path;
    return path;
}

// The visible Glimpser window of process (any when 0), once its canvas shows
// a picture; null when none comes within the time.
HWND WaitForGlimpser(DWORD process) {
    for (int i = 0; i < 400; ++i) {
        if (HWND window = testsupport::FindGlimpserWindow(process)) {
            // Let the first paint reach the screen.
            Sleep(300);
            return window;
        }
        Sleep(50);
    }
    return nullptr;
}

testsupport::ScreenPixels Canvas(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    POINT o{(client.right - kCanvas) / 2, (client.bottom - kCanvas) / 2};
    ClientToScreen(window, &o);
    return testsupport::CaptureScreen(RECT{o.x, o.y, o.x + kCanvas, o.y + kCanvas});
}

COLORREF Colour(fixtures::Quadrant q) {
    const fixtures::Rgb c = fixtures::QuadrantColour(q);
    return RGB(c.r, c.g, c.b);
}

bool Near(COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= 40 && std::abs(GetGValue(a) - GetGValue(b)) <= 40 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 40;
}

// The fixture pattern's quadrants at the centres of the canvas's quarters:
// upright, or turned a quarter clockwise.
void ExpectPicture(HWND window, bool turnedClockwise) {
    using Q = fixtures::Quadrant;
    const testsupport::ScreenPixels canvas = Canvas(window);
    ASSERT_EQ(canvas.width, kCanvas);
    const Q upright[4] = {Q::TopLeft, Q::TopRight, Q::BottomLeft, Q::BottomRight};
    const Q clockwise[4] = {Q::BottomLeft, Q::TopLeft, Q::BottomRight, Q::TopRight};
    const Q* expected = turnedClockwise ? clockwise : upright;
    for (int i = 0; i < 4; ++i) {
        const COLORREF seen = canvas.At(i % 2 ? 3 * kCanvas / 4 - 40 : kCanvas / 4 + 40, i / 2 ? 3 * kCanvas / 4 - 40
                                                                                              : kCanvas / 4 + 40);
        EXPECT_TRUE(Near(seen, Colour(expected[i]))) << "quarter " << i << " shows " << std::hex << seen;
    }
    EXPECT_NE(canvas.At(kCanvas / 2 + 30, kCanvas / 2 + 30), kBackground);
}

void Close(HWND window, HANDLE process) {
    PostMessageA(window, WM_CLOSE, 0, 0);
    if (process) {
        if (WaitForSingleObject(process, 20000) != WAIT_OBJECT_0) TerminateProcess(process, 1);
        CloseHandle(process);
    }
}

bool HasDisplay() { return GetEnvironmentVariableA("DISPLAY", nullptr, 0) > 0; }

struct Case {
    const char* name;
    const char* verb;  // null: the default verb
};

class ShellExecute : public ::testing::TestWithParam<Case> {};

TEST_P(ShellExecute, OpensGlimpserOnTheFile) {
    if (!HasDisplay()) GTEST_SKIP() << "no X display for Wine's windows";
    // A portrait file, so that the picture tells it from any other.
    fixtures::NefOptions portrait;
    portrait.orientation = 6;
    const std::string path = Write(std::string("verb ") + GetParam().name + ".nef", fixtures::MakeNef(portrait));

    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = GetParam().verb;
    info.lpFile = path.c_str();
    info.nShow = SW_SHOWNORMAL;
    ASSERT_TRUE(ShellExecuteExA(&info)) << "error " << GetLastError();
    ASSERT_NE(info.hProcess, nullptr);
    HWND window = WaitForGlimpser(GetProcessId(info.hProcess));
    ASSERT_NE(window, nullptr) << "no Glimpser window";
    ExpectPicture(window, true);
    Close(window, info.hProcess);
}

INSTANTIATE_TEST_SUITE_P(Verbs, ShellExecute,
                         ::testing::Values(Case{"Preview", "Preview"}, Case{"Default", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window that `start` opened on the file the script wrote with
// WriteStartFile: the JPEG sample, held upright by its EXIF orientation.
TEST(Started, GlimpserShowsTheFile) {
    if (!HasDisplay()) GTEST_SKIP() << "no X display for Wine's windows";
    if (!std::getenv("PIXMOOR_STARTED")) GTEST_SKIP() << "run by shell_verbs_test.sh after start";
    HWND window = WaitForGlimpser(0);
    ASSERT_NE(window, nullptr) << "no Glimpser window";
    ExpectPicture(window, true);
    Close(window, nullptr);
}

}  // namespace

// Writes the file for `start` and prints its path.
int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--write-start-file") {
        const std::string path = Write("started by start.nef", fixtures::MakeJpegFile(fixtures::JpegFileOptions()));
        std::printf("%s\n", path.c_str());
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
