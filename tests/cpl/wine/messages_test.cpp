// CPlApplet as the control panel calls it, and the resources it names.
#include <gtest/gtest.h>

#include <cstring>

#include "applet_support.h"
#include "pixmoor/version.h"

namespace cpltest {
namespace {

// Calls CPlApplet directly, without opening the dialog, and checks its return values and which
// structures it fills. It then reads the resources that those answers lead to. The inquiry test
// expects icon 101 and strings 1 and 2, and later tests load these same ids from the module, so
// the two sides must change together. The module handle and exports come from TheApplet, which
// loads the applet once per process. Missing exports or resources that later lines rely on are
// fatal to their test.
TEST(CplApplet, ExportsAreThere) {
    const Applet& a = TheApplet();
    ASSERT_NE(nullptr, a.module);
    EXPECT_NE(nullptr, a.cplApplet);
    EXPECT_NE(nullptr, a.registerServer);
    EXPECT_NE(nullptr, a.unregisterServer);
}

TEST(CplApplet, MessagesAndResults) {
    const Applet& a = TheApplet();
    ASSERT_NE(nullptr, a.cplApplet);
    // CPL_DBLCLK is left out because it opens the dialog and would hold up the loop. 1234 checks
    // that a number outside the named messages is answered with 0.
    const struct {
        UINT message;
        LONG result;
    } cases[] = {
        {CPL_INIT, 1},   {CPL_GETCOUNT, 1}, {CPL_SELECT, 0}, {CPL_STOP, 0},
        {CPL_EXIT, 0},   {CPL_STARTWPARMSA, 0}, {CPL_SETUP, 0}, {1234, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, a.cplApplet(nullptr, c.message, 0, 0)) << "message " << c.message;
}

TEST(CplApplet, OnlyInquireFillsTheInfo) {
    const Applet& a = TheApplet();
    ASSERT_NE(nullptr, a.cplApplet);
    CPLINFO info;
    // The non-zero pattern shows that each field was really written; in a cleared structure, an
    // lData left alone would pass for the expected 0.
    std::memset(&info, 0xA5, sizeof info);
    EXPECT_EQ(0, a.cplApplet(nullptr, CPL_INQUIRE, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_EQ(101, info.idIcon);
    EXPECT_EQ(1, info.idName);
    EXPECT_EQ(2, info.idInfo);
    EXPECT_EQ(0, info.lData);

    // CPL_NEWINQUIRE: answered 0, the structure untouched.
    NEWCPLINFOA newInfo;
    std::memset(&newInfo, 0x5A, sizeof newInfo);
    // Keeps a copy of the patterned bytes, so a change anywhere in the structure shows up, not
    // just in one field.
    const NEWCPLINFOA before = newInfo;
    EXPECT_EQ(0, a.cplApplet(nullptr, CPL_NEWINQUIRE, 0, reinterpret_cast<LPARAM>(&newInfo)));
    EXPECT_EQ(0, std::memcmp(&before, &newInfo, sizeof newInfo));

    // Other messages leave a CPLINFO alone too.
    CPLINFO other;
    std::memset(&other, 0x3C, sizeof other);
    const CPLINFO otherBefore = other;
    for (UINT message : {CPL_INIT, CPL_GETCOUNT, CPL_SELECT, CPL_STOP, CPL_EXIT})
        a.cplApplet(nullptr, message, 0, reinterpret_cast<LPARAM>(&other));
    EXPECT_EQ(0, std::memcmp(&otherBefore, &other, sizeof other));

    // No structure to fill: a failure, not a crash.
    EXPECT_NE(0, a.cplApplet(nullptr, CPL_INQUIRE, 0, 0));
}

TEST(CplApplet, NameAndDescriptionStrings) {
    const Applet& a = TheApplet();
    ASSERT_NE(nullptr, a.module);
    char text[128] = {};
    ASSERT_GT(LoadStringA(a.module, 1, text, sizeof text), 0);
    EXPECT_STREQ("Pixmoor", text);
    // LoadStringA returns 0 for a missing string. Without this check the buffer could still hold
    // the name loaded above.
    ASSERT_GT(LoadStringA(a.module, 2, text, sizeof text), 0);
    EXPECT_STREQ("NEF Thumbnail Controls", text);
}

// The icon group as stored: entries of 32 and 48 pixels, 256 colours, and
// both loadable at their size.
TEST(CplApplet, IconGroup101) {
    const Applet& a = TheApplet();
    ASSERT_NE(nullptr, a.module);
    HRSRC found = FindResourceA(a.module, MAKEINTRESOURCEA(101), reinterpret_cast<LPCSTR>(RT_GROUP_ICON));
    ASSERT_NE(nullptr, found);
    const auto* group = static_cast<const uint8_t*>(LockResource(LoadResource(a.module, found)));
    ASSERT_NE(nullptr, group);
    // The group has a 6-byte header and 14 bytes for each entry, so two entries need at least 34
    // bytes. This keeps the reads below inside the resource.
    ASSERT_GE(SizeofResource(a.module, found), 6u + 2 * 14u);
    // The entry count is a little-endian word at offset 4.
    ASSERT_EQ(2, group[4] | group[5] << 8);
    for (int i = 0; i < 2; ++i) {
        // Entries start at offsets 6 and 20. Width and height take one byte each, and a colour
        // count of 0 stands for 256 or more, which is why the bit depth is checked as well.
        const uint8_t* entry = group + 6 + 14 * i;
        const int size = i == 0 ? 32 : 48;
        EXPECT_EQ(size, entry[0]);
        EXPECT_EQ(size, entry[1]);
        EXPECT_EQ(0, entry[2]) << "256 colours";
        EXPECT_EQ(8, entry[6] | entry[7] << 8) << "bits per pixel";

        // LoadImageA can scale an icon to the size asked for, so success here does not prove that
        // the size is stored; the entry checks above do that.
        HICON icon = static_cast<HICON>(LoadImageA(a.module, MAKEINTRESOURCEA(101), IMAGE_ICON, size, size, 0));
        ASSERT_NE(nullptr, icon) << size;
        ICONINFO iconInfo = {};
        ASSERT_TRUE(GetIconInfo(icon, &iconInfo));
        BITMAP bitmap = {};
        // A monochrome icon has no colour bitmap, so the mask is measured instead.
        GetObjectA(iconInfo.hbmColor ? iconInfo.hbmColor : iconInfo.hbmMask, sizeof bitmap, &bitmap);
        EXPECT_EQ(size, bitmap.bmWidth);
        // GetIconInfo creates both bitmaps for the caller, who must delete them separately from
        // the icon.
        if (iconInfo.hbmColor) DeleteObject(iconInfo.hbmColor);
        DeleteObject(iconInfo.hbmMask);
        DestroyIcon(icon);
    }
}

// The pointer from VerQueryValueA leads into block, so the text is copied out. A missing name, or
// a block stored under another language or code page, gives an empty string, which the caller's
// comparison then reports.
std::string VersionString(const std::vector<char>& block, const char* name) {
    char* text = nullptr;
    UINT length = 0;
    const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &length) || !text) return "";
    return std::string(text);
}

TEST(CplApplet, VersionBlock) {
    ASSERT_NE(nullptr, TheApplet().module);
    char path[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameA(TheApplet().module, path, MAX_PATH), 0u);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, block.data()));
    EXPECT_EQ("Pixmoor Control Panel", VersionString(block, "FileDescription"));
    EXPECT_EQ("pixmoorcpl", VersionString(block, "InternalName"));
    EXPECT_EQ("pixmoorc.dll", VersionString(block, "OriginalFilename"));
    EXPECT_EQ("Pixmoor", VersionString(block, "ProductName"));
    EXPECT_EQ("Brambleco", VersionString(block, "CompanyName"));
    EXPECT_EQ(PIXMOORC_VERSION_TEXT, VersionString(block, "FileVersion"));
    EXPECT_EQ(PIXMOORC_VERSION_TEXT, VersionString(block, "ProductVersion"));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // MAKELONG takes the low word first, hence minor before major: version 1.2 would give
    // 0x00010002. The second half packs patch and build in the same way.
    EXPECT_EQ(DWORD(MAKELONG(PIXMOORC_VERSION_MINOR, PIXMOORC_VERSION_MAJOR)), fixed->dwFileVersionMS);
    EXPECT_EQ(DWORD(MAKELONG(PIXMOORC_VERSION_BUILD, PIXMOORC_VERSION_PATCH)), fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
    EXPECT_EQ(fixed->dwFileVersionLS, fixed->dwProductVersionLS);
}

}  // namespace
}  // namespace cpltest
