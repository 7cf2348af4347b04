// Dialog 102 for real: opened by CPlApplet(CPL_DBLCLK), read and clicked
// from a second thread with real mouse and keyboard input, and the settings
// key checked afterwards.
#include <gtest/gtest.h>

#include "applet_support.h"

namespace cpltest {
namespace {

// Opens the applet's dialog for real and compares what its controls show and do with what ends up
// under the settings key. A test that needs stored values writes them first, then passes RunDialog
// a callback that runs on a second thread. The callbacks only drive the dialog and record what
// they see; the assertions follow on the test's own thread once RunDialog has returned. The
// fixture clears the key before and after each test, so no test depends on another's leftovers.
// Expected box states are keyed by control id and expected registry contents by value name.
const std::map<int, int> kDefaultChecks = {{1000, 1}, {1002, 1}, {1003, 1}, {1004, 1}, {1005, 0},
                                           {1006, 1}, {1007, 0}, {1008, 1}, {1009, 1}};

// Collects the states into a map so that one comparison covers all nine boxes and a failure prints
// the whole set.
std::map<int, int> Checks(HWND dialog) {
    std::map<int, int> states;
    for (int id : kCheckBoxes) states[id] = CheckState(dialog, id);
    return states;
}

// Value equality compares the registry type as well as the bytes, so a right number saved under
// another type still fails the comparison.
std::map<std::string, Value> Stored(const std::map<std::string, uint32_t>& words) {
    std::map<std::string, Value> values;
    for (const auto& [name, word] : words) values[name] = Dword(word);
    return values;
}

// Nine of these words belong to check boxes. The tenth, maxtiff, has no control in the dialog, yet
// OK writes it too.
const std::map<std::string, uint32_t> kDefaultWords = {
    {"model", 1}, {"date", 1},    {"exposure", 1},  {"size", 1},       {"flash", 0},
    {"focallength", 1}, {"comment", 0}, {"copyright", 1}, {"maxtiff", 1024}, {"cache", 1}};

// Waits until the window handle is gone, for at most WaitFor's default of five seconds. A callback
// that returned sooner could have its dialog counted as left open and cancelled.
bool Closes(HWND dialog) {
    return WaitFor([dialog] { return !IsWindow(dialog); });
}

class SettingsDialog : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test tries to open the
    // dialog without the export.
    void SetUp() override {
        ASSERT_NE(nullptr, TheApplet().cplApplet);
        DeleteSettings();
    }
    // Deletes the whole software\brambleco branch, which also takes away the volatile parent key
    // that the failed-save test creates.
    void TearDown() override { DeleteSettings(); }

    // These checks are not fatal, so a test goes on to its own, more telling ones. The two owner
    // handles are only compared as numbers, because the owner window is already destroyed by now.
    void ExpectRan(const DialogRun& run) {
        EXPECT_TRUE(run.appeared) << "no dialog owned by the test's window appeared";
        EXPECT_FALSE(run.leftOpen) << "the dialog did not close";
        EXPECT_EQ(run.owner, run.ownerOfDialog);
        EXPECT_EQ(0, run.result);
    }
};

TEST_F(SettingsDialog, NoKeyShowsDefaultsAndCancelWritesNothing) {
    std::map<int, int> shown;
    std::string title;
    // Starts false so that the test also fails when the callback never runs.
    bool closed = false;
    DialogRun run = RunDialog([&](HWND dialog) {
        title = WindowText(dialog);
        shown = Checks(dialog);
        ClickControl(dialog, IDCANCEL);
        closed = Closes(dialog);
    });
    ExpectRan(run);
    EXPECT_TRUE(closed) << "a click on Cancel did not close the dialog";
    EXPECT_EQ("Pixmoor Settings", title);
    EXPECT_EQ(kDefaultChecks, shown);
    // Stronger than finding no values: Cancel must not even create an empty key.
    EXPECT_FALSE(SettingsKeyExists());
}

TEST_F(SettingsDialog, EscapeWritesNothing) {
    // Flash is off by default, so finding box 1005 checked proves that the stored value was read.
    WriteSettings({{"flash", Dword(1)}});
    bool closed = false;
    std::map<int, int> shown;
    DialogRun run = RunDialog([&](HWND dialog) {
        ClickControl(dialog, 1002);  // a change that Escape throws away
        // SendInput only queues the click, so the state is polled before it is recorded. A timeout
        // is not checked here because the assertion on shown[1002] reports it.
        WaitFor([&] { return CheckState(dialog, 1002) == 0; });
        shown = Checks(dialog);
        PressKey(VK_ESCAPE);
        closed = Closes(dialog);
    });
    ExpectRan(run);
    EXPECT_TRUE(closed) << "Escape did not close the dialog";
    EXPECT_EQ(0, shown[1002]) << "the click on Model did not reach the box";
    EXPECT_EQ(1, shown[1005]);
    // Exactly one value is expected: Escape must neither alter flash nor add the other nine.
    EXPECT_EQ((std::map<std::string, Value>{{"flash", Dword(1)}}), ReadSettings());
}

TEST_F(SettingsDialog, NoKeyOkWritesAllTen) {
    bool closed = false;
    DialogRun run = RunDialog([&](HWND dialog) {
        ClickControl(dialog, IDOK);
        closed = Closes(dialog);
    });
    ExpectRan(run);
    EXPECT_TRUE(closed) << "a click on OK did not close the dialog";
    EXPECT_EQ(Stored(kDefaultWords), ReadSettings());
}

TEST_F(SettingsDialog, ValuesOfOtherTypesAndSizes) {
    // The pair of exposure and size catches a reused buffer. If the four 0xFF bytes were still
    // there when the single 0x00 is read, the word would be 0xFFFFFF00, not zero, and Size would
    // show as on.
    WriteSettings({
        {"model", Raw(REG_DWORD, {0x00})},          // one byte: off
        {"exposure", Dword(0xFFFFFFFFu)},           // on; read just before...
        {"size", Raw(REG_DWORD, {0x00})},           // ...a one-byte 0: off, no bytes left over
        {"date", Text("0")},                        // another type: the default, on
        {"flash", Dword(5)},                        // on, written back as 1
        {"focallength", Raw(REG_QWORD, std::vector<uint8_t>(8, 0))},  // the default, on
        {"comment", Raw(REG_DWORD, {0x00, 0x01})},  // two bytes, not zero: on
        {"copyright", Raw(REG_BINARY, std::vector<uint8_t>(300, 0))}, // too long to read: on
        {"maxtiff", Text("2048")},                  // another type: replaced by 1024
        {"cache", Raw(REG_DWORD, std::vector<uint8_t>(8, 0))},        // longer than a word: on
    });
    std::map<int, int> shown;
    DialogRun run = RunDialog([&](HWND dialog) {
        shown = Checks(dialog);
        PressKey(VK_RETURN);  // the default button
        Closes(dialog);
    });
    ExpectRan(run);
    // Only the two one-byte zeros, Model and Size, come out off. User Comment is on because its
    // bytes 00 01 make the little-endian word 0x0100, which is 256.
    const std::map<int, int> expected = {{1000, 1}, {1002, 0}, {1003, 1}, {1004, 0}, {1005, 1},
                                         {1006, 1}, {1007, 1}, {1008, 1}, {1009, 1}};
    EXPECT_EQ(expected, shown);
    // OK rewrites every value as a plain word of 0 or 1, apart from maxtiff: the stored 5 and
    // 0xFFFFFFFF both come back as 1, and the text, binary and eight-byte values are replaced.
    EXPECT_EQ(Stored({{"model", 0}, {"date", 1}, {"exposure", 1}, {"size", 0}, {"flash", 1}, {"focallength", 1},
                      {"comment", 1}, {"copyright", 1}, {"maxtiff", 1024}, {"cache", 1}}),
              ReadSettings());
}

TEST_F(SettingsDialog, ToggledBoxesAndAnExistingMaxtiff) {
    WriteSettings({{"maxtiff", Dword(2048)}, {"flash", Dword(0)}, {"other", Text("kept")}});
    std::map<int, int> after;
    DialogRun run = RunDialog([&](HWND dialog) {
        ClickControl(dialog, 1005);  // Flash on, with the mouse
        WaitFor([&] { return CheckState(dialog, 1005) == 1; });
        // SendMessageA returns only after the button has handled the click, so this step needs no
        // wait, unlike the mouse and keyboard input around it.
        SendMessageA(GetDlgItem(dialog, 1002), BM_CLICK, 0, 0);  // Model off
        // Copyright off from the keyboard: focus, then the space bar.
        SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, 1008)), TRUE);
        // The space bar acts on whichever control has the focus, so pressing it before the focus
        // has moved would toggle another control.
        WaitFor([&] { return FocusOf(dialog) == GetDlgItem(dialog, 1008); });
        PressKey(VK_SPACE);
        WaitFor([&] { return CheckState(dialog, 1008) == 0; });
        after = Checks(dialog);
        ClickControl(dialog, IDOK);
        Closes(dialog);
    });
    ExpectRan(run);
    EXPECT_EQ(1, after[1005]) << "mouse click on Flash";
    EXPECT_EQ(0, after[1002]) << "BM_CLICK on Model";
    EXPECT_EQ(0, after[1008]) << "space bar on Copyright";
    // Starting from the defaults also checks the boxes nobody touched. A maxtiff of 2048 stored as
    // a word survives OK, and so does a value the dialog does not know.
    std::map<std::string, Value> expected = Stored(kDefaultWords);
    expected["maxtiff"] = Dword(2048);
    expected["flash"] = Dword(1);
    expected["model"] = Dword(0);
    expected["copyright"] = Dword(0);
    expected["other"] = Text("kept");
    EXPECT_EQ(expected, ReadSettings());
}

// A volatile parent key cannot have a lasting child: creating the settings
// key then fails, as it does for a user without the right to it.
TEST_F(SettingsDialog, OkThatCannotSaveSaysSoAndStaysOpen) {
    HKEY parent = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "software\\brambleco", 0, nullptr,
                                             REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &parent, nullptr));
    // Closing the handle does not remove a volatile key, so the parent stays in place for the
    // dialog to run into.
    RegCloseKey(parent);
    HKEY probe = nullptr;
    // Tries the same creation first, with option 0 for a lasting key. If it succeeds, the failure
    // cannot be provoked here and the test is skipped.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &probe, nullptr) ==
        ERROR_SUCCESS) {
        RegCloseKey(probe);
        GTEST_SKIP() << "this registry lets a lasting key live under a volatile one";
    }

    std::string boxText;
    bool boxSeen = false, openAfterBox = false, closedByCancel = false;
    DialogRun run = RunDialog([&](HWND dialog) {
        ClickControl(dialog, IDOK);
        HWND box = nullptr;
        // The condition also stores the handle, so box is valid whenever the wait succeeds.
        boxSeen = WaitFor([&] { return (box = FindOwnedDialog(dialog)) != nullptr; });
        // Leaves the dialog open; RunDialog then cancels it and reports leftOpen.
        if (!boxSeen) return;
        // Gathers the text of all the box's children, since the message is in one of them. The bar
        // keeps neighbouring texts from running together into a false match.
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            boxText += WindowText(child) + "|";
        SendMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        // A modal message box disables its owner while it is up, so a click on Cancel before it
        // has gone would not reach the dialog.
        WaitFor([&] { return !IsWindow(box); });
        openAfterBox = IsWindow(dialog) && IsWindowVisible(dialog);
        ClickControl(dialog, IDCANCEL);
        closedByCancel = Closes(dialog);
    });
    ExpectRan(run);
    EXPECT_TRUE(boxSeen) << "no message box";
    EXPECT_NE(std::string::npos, boxText.find("could not be saved")) << boxText;
    EXPECT_TRUE(openAfterBox) << "the dialog closed as if it had saved";
    EXPECT_TRUE(closedByCancel);
    EXPECT_FALSE(SettingsKeyExists());
}

// The template's controls where the template puts them, in dialog units of
// the font the dialog got.
TEST_F(SettingsDialog, TemplateLayout) {
    struct Control {
        // An id of -1 is not compared; such a control is identified by its caption alone.
        int id;
        const char* caption;
        int x, y, w, h;
        const char* kind;  // "default", "push", "check", "group", "text"
    };
    const Control controls[] = {
        {IDOK, "OK", 136, 10, 50, 14, "default"},
        {IDCANCEL, "Cancel", 136, 27, 50, 14, "push"},
        {-1, "EXIF Display", 5, 7, 124, 84, "group"},
        {1000, "Date and Time", 11, 18, 63, 10, "check"},
        {1004, "Size", 79, 18, 29, 10, "check"},
        {1003, "Exposure", 11, 36, 45, 10, "check"},
        {1002, "Model", 79, 36, 35, 10, "check"},
        {1007, "User Comment", 11, 54, 62, 10, "check"},
        {1005, "Flash", 79, 54, 33, 10, "check"},
        {1006, "Focal Length", 11, 72, 57, 10, "check"},
        {1008, "Copyright", 79, 72, 45, 10, "check"},
        {1009, "Cache Thumbnails", 15, 103, 75, 10, "check"},
        {-1, "Logoff may be required for changes to take effect.", 16, 130, 158, 8, "text"},
    };
    struct Seen {
        std::string caption;
        RECT expected{}, actual{};
        LONG style = 0;
        bool found = false;
    };
    // Entry i belongs to controls[i]. The callback fills it and the loop after the run judges it.
    std::vector<Seen> seen(sizeof controls / sizeof controls[0]);
    // In dialog units until MapDialogRect turns it into pixels. With base units of 6 by 13, for
    // example, 192 by 157 becomes 288 by 255.
    RECT client{}, expectedClient{0, 0, 192, 157};
    int captionNeeds = 0, captionHas = 0;
    DialogRun run = RunDialog([&](HWND dialog) {
        GetClientRect(dialog, &client);
        MapDialogRect(dialog, &expectedClient);
        for (size_t i = 0; i < seen.size(); ++i) {
            const Control& c = controls[i];
            HWND item = nullptr;
            for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                if (WindowText(child) == c.caption) item = child;
            }
            if (!item) continue;
            seen[i].found = true;
            seen[i].caption = WindowText(item);
            // Read before any input is sent, because the dialog manager can move the
            // default-button style when the focus changes.
            seen[i].style = GetWindowLongA(item, GWL_STYLE);
            if (c.id != -1) seen[i].found = GetDlgCtrlID(item) == c.id;
            // Position and size are converted one by one, as the dialog
            // manager converts them.
            seen[i].expected = {c.x, c.y, c.w, c.h};
            MapDialogRect(dialog, &seen[i].expected);
            seen[i].expected.right += seen[i].expected.left;
            seen[i].expected.bottom += seen[i].expected.top;
            GetWindowRect(item, &seen[i].actual);
            // Treats the rectangle as two points and moves them from screen to client coordinates,
            // where the template's positions start.
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&seen[i].actual), 2);
            if (std::string(c.kind) == "text") {
                // How much of the note the font leaves room for.
                HDC dc = GetDC(item);
                // A fresh device context does not carry the control's font, so without this the
                // text would be measured in the wrong one. The old font goes back before the
                // release.
                HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(item, WM_GETFONT, 0, 0)));
                SIZE extent{};
                GetTextExtentPoint32A(dc, c.caption, int(strlen(c.caption)), &extent);
                SelectObject(dc, old);
                ReleaseDC(item, dc);
                captionNeeds = extent.cx;
                captionHas = seen[i].actual.right - seen[i].actual.left;
            }
        }
        PressKey(VK_ESCAPE);
        Closes(dialog);
    });
    ExpectRan(run);
    EXPECT_EQ(expectedClient.right, client.right);
    EXPECT_EQ(expectedClient.bottom, client.bottom);
    for (size_t i = 0; i < seen.size(); ++i) {
        const Control& c = controls[i];
        // Fatal, because the rectangles of a control that was not found are empty and would
        // compare as equal.
        ASSERT_TRUE(seen[i].found) << c.caption;
        EXPECT_EQ(seen[i].expected.left, seen[i].actual.left) << c.caption;
        EXPECT_EQ(seen[i].expected.top, seen[i].actual.top) << c.caption;
        EXPECT_EQ(seen[i].expected.right, seen[i].actual.right) << c.caption;
        EXPECT_EQ(seen[i].expected.bottom, seen[i].actual.bottom) << c.caption;
        const std::string kind = c.kind;
        if (kind == "text") continue;
        const std::map<std::string, LONG> types = {
            {"check", BS_AUTOCHECKBOX}, {"default", BS_DEFPUSHBUTTON}, {"push", BS_PUSHBUTTON}, {"group", BS_GROUPBOX}};
        EXPECT_EQ(types.at(kind), seen[i].style & BS_TYPEMASK) << c.caption;
        // Compares two truth values: each button must be a tab stop, and the group box must not be
        // one.
        EXPECT_EQ(kind != "group", (seen[i].style & WS_TABSTOP) != 0) << c.caption;
    }
    // Kept as the template has it even where the substitute font is wider.
    std::printf("the note needs %d pixels in the dialog's font and has %d%s\n", captionNeeds, captionHas,
                captionNeeds > captionHas ? ": its end is cut off" : "");
}

}  // namespace
}  // namespace cpltest
