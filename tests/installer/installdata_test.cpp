// install.dat, the line splitter, messages, version names and path rules.
#include <gtest/gtest.h>

#include "installer/entry.h"
#include "installer/installdata.h"
#include "installer/paths.h"
#include "installer/context.h"
#include "installer/version.h"
#include "memory_platform.h"

namespace installer {
namespace {

using testing::MemoryPlatform;

// The limit counts lines, not bytes: with a max of 3, the third line takes all the remaining text,
// breaks included. A zero byte or a carriage return ends a line's text, and what follows up to the
// next "\n" is dropped. A final "\n" adds no empty line, yet empty input still gives one.
TEST(SplitLines, BreaksAndLimits) {
    struct Case {
        // Held as a std::string so that the case with a zero byte can state its length of 5; built
        // from the bare literal, it would end after "a".
        std::string bytes;
        size_t max;
        std::vector<std::string> lines;
    } cases[] = {
        {"", 5, {""}},
        {"a\nb\n", 5, {"a", "b"}},
        {"a\r\nb\r\n", 5, {"a", "b"}},
        {"a\nb", 5, {"a", "b"}},          // no break at the end: last line complete
        {"a\rtail\nb", 5, {"a", "b"}},    // a carriage return ends the text where it stands
        {"a\n\nb", 5, {"a", "", "b"}},
        {"1\n2\n3\n4\n5\n6\n", 3, {"1", "2", "3\n4\n5\n6\n"}},  // the last line keeps the rest
        {std::string("a\0b\nc", 5), 5, {"a", "c"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitLines(c.bytes, c.max), c.lines) << c.bytes;
}

// The two names must be there, while the two version numbers may be missing and then count as 400.
// A number line that is present but holds no number gives 0 instead, as "none" and the empty line
// show. Digits are read from the front, so "  +410xyz" is 410, and a number too large stops at
// INT32_MAX.
TEST(InstallData, Records) {
    struct Case {
        std::string bytes;
        bool ok;
        InstallData data;
    } cases[] = {
        {"brambleco\nPixmoor\n400\n601\n", true, {"brambleco", "Pixmoor", 400, 601}},
        {"brambleco\r\nPixmoor\r\n400\r\n601\r\n", true, {"brambleco", "Pixmoor", 400, 601}},
        {"brambleco\nPixmoor", true, {"brambleco", "Pixmoor", 400, 400}},
        {"a\nb\n  +410xyz\n-7\nextra\nsixth 999\n", true, {"a", "b", 410, -7}},
        {"a\nb\nnone\n\n", true, {"a", "b", 0, 0}},
        {"a\nb\n99999999999\n", true, {"a", "b", INT32_MAX, 400}},
        {"brambleco\n", false, {}},
        {"", false, {}},
        {std::string(1030, 'x') + "\nlate\n", false, {}},  // only the first 1024 bytes count
    };
    for (const Case& c : cases) {
        std::optional<InstallData> data = parseInstallData(c.bytes);
        // This has to stop the test on a mismatch, because the lines below dereference the
        // optional.
        ASSERT_EQ(data.has_value(), c.ok) << c.bytes;
        if (!c.ok) continue;
        EXPECT_EQ(data->companyName, c.data.companyName);
        EXPECT_EQ(data->productName, c.data.productName);
        EXPECT_EQ(data->minWin9xVersion, c.data.minWin9xVersion);
        EXPECT_EQ(data->minNtVersion, c.data.minNtVersion);
    }
}

// A version is the major number times 100 plus the minor one, so 5.1 is 501. From 1000 on the
// names in the table follow the number itself: 1200 is "12" and 1201 is "12.1".
TEST(WindowsVersionName, Table) {
    struct Case {
        int platform, version;
        const char* name;
    } cases[] = {
        {1, 400, "95"},     {1, 410, "98"},      {1, 490, "Me"},   {1, 420, "??"},  {1, 500, "2000"},
        {2, 351, "NT 3.51"}, {2, 400, "NT 4.0"}, {2, 500, "2000"}, {2, 501, "XP"},  {2, 502, "XP"},
        {2, 600, "Vista"},  {2, 601, "7"},       {2, 602, "8"},    {2, 603, "8.1"}, {2, 1000, "10"},
        {2, 1200, "12"},    {2, 1201, "12.1"},   {2, 700, "??"},   {2, 0, "??"},    {3, 601, "??"},
    };
    for (const Case& c : cases) EXPECT_EQ(windowsVersionName(c.platform, c.version), c.name) << c.version;
    // The platform picks the minimum that applies: on platform 2 the 9999 for 9x is ignored, and
    // 601 against 601 passes because the minimum itself is accepted.
    EXPECT_TRUE(versionAccepted(2, 601, 9999, 601));
    EXPECT_FALSE(versionAccepted(2, 601, 0, 602));
    EXPECT_FALSE(versionAccepted(1, 410, 490, 0));
}

TEST(Messages, FitTheirBuffers) {
    EXPECT_EQ(formatMessage("Error moving %s", "a.dll"), "Error moving a.dll");
    EXPECT_EQ(formatMessage("%s and %s, 100%%", "one", "two"), "one and two, 100%");
    // Text is cut rather than refused: 1023 characters plus the terminator make 1024.
    EXPECT_EQ(formatMessage("%s", std::string(5000, 'x')).size(), 1023u);

    MemoryPlatform platform;
    Context context(platform);
    context.showError("before");  // no data yet: empty maker, product "Nestlow"
    context.data.companyName = std::string(40, 'c');
    context.data.productName = std::string(40, 'p');
    context.showError("long %s", std::string(2000, 'm'));
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[0].caption, " - Nestlow Install");
    // The caption is cut at 63 characters: 40 of the maker, 3 for " - " and the first 20 of the
    // product, which leaves no room for " Install".
    EXPECT_EQ(platform.boxes[1].caption, (std::string(40, 'c') + " - " + std::string(20, 'p')));
    EXPECT_EQ(platform.boxes[1].text.size(), 1023u);
}

TEST(Entries, EntryPointAndModify) {
    MemoryPlatform platform;
    platform.addFile("C:\\setup\\install.dat", "brambleco\nPixmoor\n");
    platform.setCurrentFolder("C:\\setup");
    Context context(platform);
    entryPoint(context, "abc");
    // This folder has no install.dat, so the second call must fail, and its caption must fall back
    // to the defaults instead of showing the names the first call read.
    platform.setCurrentFolder("C:\\");
    entryPoint(context, "abc");
    modify(context, "  \"C:\\setup\"  ");
    modify(context, "C:\\nowhere");
    // The boxes are indexed below, so a wrong count must end the test here.
    ASSERT_EQ(platform.boxes.size(), 4u);
    EXPECT_EQ(platform.boxes[0].text, "EntryPoint called\nabc");
    EXPECT_EQ(platform.boxes[0].caption, "brambleco - Pixmoor Install");
    EXPECT_EQ(platform.boxes[1].text, "Couldn't read the installation data");
    EXPECT_EQ(platform.boxes[1].caption, " - Nestlow Install");
    EXPECT_EQ(platform.boxes[2].text, "There are not changes available for Pixmoor.");
    EXPECT_EQ(platform.boxes[2].caption, "brambleco");
    EXPECT_EQ(platform.boxes[3].text, "Couldn't read the installation data");
    EXPECT_EQ(platform.currentFolder(), "c:\\");  // Modify leaves for the parent
}

TEST(Paths, Rules) {
    EXPECT_EQ(fileName("C:\\a\\b.dll"), "b.dll");
    // A dot in a folder's name does not start an extension.
    EXPECT_EQ(extension("C:\\a.b\\name"), "");
    EXPECT_EQ(extension("x.tar.GZ"), "GZ");
    EXPECT_EQ(cutAtLastDot("help.html"), "help");
    EXPECT_TRUE(equalNoCase("Install.REG", "install.reg"));
    for (const char* full : {"C:\\", "c:\\x", "\\\\server\\share"}) EXPECT_TRUE(isFullPath(full)) << full;
    for (const char* partial : {"C:", "C:x", "\\x", "x\\y", ""}) EXPECT_FALSE(isFullPath(partial)) << partial;
    // 259 characters and the terminator just fill the 260 of MAX_PATH.
    EXPECT_TRUE(fitsPath(std::string(259, 'a')));
    EXPECT_FALSE(fitsPath(std::string(260, 'a')));
    EXPECT_TRUE(isInside("c:\\program files\\x\\a.dll", "C:\\Program Files\\X"));
    // The folder has to match up to a backslash, so a longer name with the same beginning is not
    // inside; neither is the folder itself.
    EXPECT_FALSE(isInside("C:\\Program Files\\Xa\\a.dll", "C:\\Program Files\\X"));
    EXPECT_FALSE(isInside("C:\\Program Files\\X", "C:\\Program Files\\X"));
    struct Case {
        const char* line;
        const char* folder;
    } cases[] = {
        {"C:\\Program Files\\b\\P", "C:\\Program Files\\b\\P"},
        {"\"C:\\Program Files\\b\\P\"", "C:\\Program Files\\b\\P"},
        {"  \"C:\\x\"\r\n", "C:\\x"},
        {"\"", "\""},
        {"", ""},
    };
    // Blanks and line ends around the argument go first, then one pair of quotes. A lone quote is
    // no pair and stays.
    for (const Case& c : cases) EXPECT_EQ(folderArgument(c.line), c.folder) << c.line;
}

}  // namespace
}  // namespace installer
