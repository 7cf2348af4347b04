// The registry file format: lines, value data, escaping, the placeholder,
// and the backup writer's lines reading back to the same value.
#include <gtest/gtest.h>

#include "installer/regfile.h"

namespace installer {
namespace {

// Checks the registry file format in both directions, from text to values and from values back to
// text. One group of tests sorts lines by kind, splits keys and reads value lines, including those
// that must be refused. Another fills in placeholders and joins continued lines. The last writes
// values as the backup does and passes them through registryLines and parseValueLine, expecting
// the same type and bytes. The two helpers build the expected values byte for byte, a string with
// one zero byte at its end.
RegValue sz(const std::string& text, uint32_t type = reg::kSz) {
    RegValue value{type, std::vector<uint8_t>(text.begin(), text.end())};
    value.data.push_back(0);
    return value;
}
// The bytes go in lowest first, as the registry stores a DWORD: 12 becomes 0c 00 00 00. Each cast
// keeps the low eight bits of the shifted number.
RegValue dword(uint32_t n) { return {reg::kDword, {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)}}; }

TEST(RegistryFile, Lines) {
    EXPECT_EQ(lineKind("[HKEY_CLASSES_ROOT\\.nef]"), LineKind::Key);
    EXPECT_EQ(lineKind("[-HKEY_CLASSES_ROOT\\.nef]"), LineKind::DeletedKey);
    EXPECT_EQ(lineKind("\"a\"=\"b\""), LineKind::NamedValue);
    EXPECT_EQ(lineKind("@=\"b\""), LineKind::DefaultValue);
    // The last of these shows that the bracket has to be the very first character: one space
    // before it, and the line is no key.
    for (const char* other : {"REGEDIT4", "", "; note", " [HKEY_USERS\\x]"}) EXPECT_EQ(lineKind(other), LineKind::Other);
    EXPECT_EQ(keyOfLine("[HKEY_USERS\\x\\y]"), "HKEY_USERS\\x\\y");
    EXPECT_EQ(keyOfLine("[HKEY_USERS\\x\\y"), "HKEY_USERS\\x\\");  // the last character goes, whatever it is
    EXPECT_EQ(keyOfLine("[-HKEY_USERS\\x]"), "HKEY_USERS\\x");

    // The text is split at the first backslash: the part before it selects the root, and the rest
    // is the path, without a leading backslash.
    std::optional<KeyPath> key = parseKeyText("HKEY_LOCAL_MACHINE\\Software\\brambleco");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->root, Root::LocalMachine);
    EXPECT_EQ(key->path, "Software\\brambleco");
    // Unknown or lower-case roots, no backslash, and the bare root name no key.
    for (const char* bad : {"HKEY_CURRENT_CONFIG\\x", "hkey_users\\x", "HKEY_USERS", "HKEY_USERS\\", "HKEY_USERS\\\\x"})
        EXPECT_FALSE(parseKeyText(bad)) << bad;
    EXPECT_TRUE(outsideCurrentUser("HKEY_CLASSES_ROOT\\x"));
    EXPECT_FALSE(outsideCurrentUser("HKEY_CURRENT_USER\\x"));
}

// Each data form by the text it starts with, and what none of them reads.
TEST(RegistryFile, ValueData) {
    // A line with the name and value it has to give, both with their escapes already undone. The
    // default value, written as @, has the empty name.
    struct Case {
        std::string line;
        std::string name;
        RegValue value;
    } cases[] = {
        // "text"
        {"\"a\"=\"text\"", "a", sz("text")},
        {"\"a\" = \"C:\\\\x\\\\\\\"q\\\"\"", "a", sz("C:\\x\\\"q\"")},
        {"\"a\"=\"ends with\\\"", "a", sz("ends with")},  // a backslash at the very end is dropped
        {"\"a\"=\"x\" \"y\"", "a", sz("x\" \"y")},            // up to the last double quote
        {"\"a\"=\"\"", "a", sz("")},
        {"@=\"default\"", "", sz("default")},
        {"\"na\\\"me=x\"=\"v\"", "na\"me=x", sz("v")},
        // dword:
        {"\"a\"=dword:0000000c", "a", dword(12)},
        {"\"a\"=dword:FFFFFFFF", "a", dword(0xffffffff)},
        {"\"a\"=dword: 1 ", "a", dword(1)},
        // hex:
        {"\"a\"=hex:01,02,ff", "a", {reg::kBinary, {1, 2, 255}}},
        {"\"a\"=hex: 1, 2 ", "a", {reg::kBinary, {1, 2}}},
        {"\"a\"=hex:", "a", {reg::kBinary, {}}},
        // hex(N):
        {"\"a\"=hex(2):25,00", "a", {reg::kExpandSz, {0x25, 0}}},
        {"\"a\"=hex(b):01,00,00,00,00,00,00,80", "a", {reg::kQword, {1, 0, 0, 0, 0, 0, 0, 0x80}}},
        {"\"a\"=hex(0):", "a", {reg::kNone, {}}},
        // decimal, the installer's own
        {"\"a\"=12", "a", dword(12)},
        {"\"a\"= -3 ", "a", dword(uint32_t(-3))},
        {"\"a\"=+7", "a", dword(7)},
        {"\"a\"=99999999999", "a", dword(0x7fffffff)},  // saturates as strtol does
    };
    for (const Case& c : cases) {
        std::optional<ValueLine> parsed = parseValueLine(c.line);
        ASSERT_TRUE(parsed) << c.line;
        EXPECT_EQ(parsed->name, c.name) << c.line;
        EXPECT_FALSE(parsed->remove);
        // Compares the type along with the bytes, so a binary value cannot pass for a string or a
        // DWORD holding the same data.
        EXPECT_EQ(parsed->value, c.value) << c.line;
    }
    // A lone dash asks for the value to be removed, while a dash followed by digits, as in the -3
    // above, is a number.
    std::optional<ValueLine> removed = parseValueLine("\"gone\"=-");
    ASSERT_TRUE(removed);
    EXPECT_TRUE(removed->remove);
    // No data, no "=", a name without its closing quote.
    for (const char* bad : {"\"a\"", "\"a\" \"b\"", "\"unterminated=1", "@"}) EXPECT_FALSE(parseValueLine(bad)) << bad;
    // Data that no form reads sets nothing, rather than a DWORD of 0.
    for (const char* bad : {"\"a\"=", "\"a\"=nonsense", "\"a\"=\"one quote", "\"a\"=x\"quoted\"",
                            "\"a\"=12abc", "\"a\"=--1", "\"a\"=1 2", "\"a\"=0x10", "\"a\"=DWORD:00000001",
                            "\"a\"=dword:123456789", "\"a\"=dword:xyz", "\"a\"=dword:", "\"a\"=dword:\"1\"",
                            "\"a\"=hex:1g", "\"a\"=hex:001", "\"a\"=hex:01,,02", "\"a\"=hex:\"01\"",
                            "\"a\"=hex(2:00", "\"a\"=hex()=00", "\"a\"=hex():00", "\"a\"=hex(2)00",
                            "\"a\"=hex(123456789):00", "\"a\"=str(2):\"x\""})
        EXPECT_FALSE(parseValueLine(bad)) << bad;
}

TEST(RegistryFile, PlaceholderEverywhereOnALine) {
    // The backslashes are doubled because the folder is put into text that is still escaped.
    // Reading the line halves them again; single ones would be taken as the start of an escape.
    std::string folder = placeholderText("C:\\Program Files\\Brambleco\\Pixmoor");
    EXPECT_EQ(folder, "C:\\\\Program Files\\\\Brambleco\\\\Pixmoor");
    EXPECT_EQ(replacePlaceholder("\"v\"=\"<INSTALL_DIR>\\\\view.exe\"", folder),
              "\"v\"=\"C:\\\\Program Files\\\\Brambleco\\\\Pixmoor\\\\view.exe\"");
    EXPECT_EQ(replacePlaceholder("\"u\"=\"<INSTALL_DIR> \\\"<INSTALL_DIR>\\\"\"", "D:"), "\"u\"=\"D: \\\"D:\\\"\"");
    // The first "<INSTALL_DIR" lacks its closing bracket and stays as it is. Only the complete
    // placeholder inside is replaced, which leaves the outer ">" at the end.
    EXPECT_EQ(replacePlaceholder("<INSTALL_DIR<INSTALL_DIR>>", "X"), "<INSTALL_DIRX>");
    // The Windows folder, for the removal program's command.
    EXPECT_EQ(fillPlaceholders("\"u\"=\"\\\"<WINDOWS_DIR>\\\\r.exe\\\" \\\"<INSTALL_DIR>\\\"\"", folder,
                               placeholderText("C:\\Windows")),
              "\"u\"=\"\\\"C:\\\\Windows\\\\r.exe\\\" \\\"C:\\\\Program Files\\\\Brambleco\\\\Pixmoor\\\"\"");
    EXPECT_EQ(escapeString("a\\b\"c"), "a\\\\b\\\"c");
    // The text ends in a backslash on purpose. A single one at the end is dropped in reading, so
    // it only survives because escaping has doubled it.
    EXPECT_EQ(unescapeString(escapeString("a\\b\"c\\")), "a\\b\"c\\");
}

TEST(RegistryFile, LinesOfAFile) {
    // Only the hexadecimal lists go on over lines.
    std::string text = "REGEDIT4\r\n\r\n[HKEY_USERS\\x]\r\n\"b\"=hex:01,\\\r\n  02,\\\n  03\n\"s\"=\"C:\\\\\"\n"
                       "\"e\"=hex(2):25,\\\n  00\n\"t\"=\"x\"\\\n\"u\"=1\\\n\"v\"=1\n";
    // Both kinds of line end occur in the text, and neither may remain in a result. The indent of
    // a continued line goes too: "01,\" followed by "  02,\" and "  03" becomes 01,02,03. Empty
    // lines are kept, but the final newline adds none.
    std::vector<std::string> lines = registryLines(text);
    std::vector<std::string> expected = {"REGEDIT4",          "",        "[HKEY_USERS\\x]", "\"b\"=hex:01,02,03",
                                         "\"s\"=\"C:\\\\\"", "\"e\"=hex(2):25,00", "\"t\"=\"x\"\\",     "\"u\"=1\\",
                                         "\"v\"=1"};
    EXPECT_EQ(lines, expected);
}

// Whatever the backup writes reads back as the same type and bytes.
TEST(RegistryFile, BackupLinesReadBackExactly) {
    std::vector<uint8_t> big(700);
    // The cast wraps the product at 256, so item 37 is 259 - 256 = 3. As 7 is odd, every byte
    // value occurs, and 700 bytes at three characters each are far too many for one line.
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7);
    // Where line is nullptr, only the reading back is checked. The rows show when the short forms
    // are given up: a string without its zero byte is written as hex(1), and a DWORD of two bytes
    // as hex(4), because the usual forms could not give back those exact bytes.
    struct Case {
        const char* what;
        RegValue value;
        const char* line;  // the line written, when it matters
    } cases[] = {
        {"string", sz("C:\\dir \"quoted\""), "\"n\"=\"C:\\\\dir \\\"quoted\\\"\"\n"},
        {"empty string", sz(""), "\"n\"=\"\"\n"},
        {"dword", dword(12), "\"n\"=dword:0000000c\n"},
        {"binary", {reg::kBinary, {1, 2, 3, 4, 5, 6, 7, 8}}, "\"n\"=hex:01,02,03,04,05,06,07,08\n"},
        {"expand string", sz("%SystemRoot%\\x", reg::kExpandSz), nullptr},
        {"multi string", {reg::kMultiSz, {'a', 0, 'b', 0, 0}}, "\"n\"=hex(7):61,00,62,00,00\n"},
        {"qword", {reg::kQword, {1, 2, 3, 4, 5, 6, 7, 8}}, "\"n\"=hex(b):01,02,03,04,05,06,07,08\n"},
        {"string without terminator", {reg::kSz, {'a', 'b'}}, "\"n\"=hex(1):61,62\n"},
        {"string with a line break", sz("a\nb"), nullptr},
        {"short dword", {reg::kDword, {1, 2}}, "\"n\"=hex(4):01,02\n"},
        {"no type", {reg::kNone, {}}, "\"n\"=hex(0):\n"},
        {"long binary", {reg::kBinary, big}, nullptr},
    };
    for (const Case& c : cases) {
        // The empty name stands for the default value and has a spelling of its own. The expected
        // lines are written for "n", so they are compared for that name only.
        for (const char* name : {"n", ""}) {
            std::string written = formatValueLine(name, c.value);
            if (c.line && *name) EXPECT_EQ(written, c.line) << c.what;
            std::vector<std::string> lines = registryLines(written);
            // However many short lines were written, they have to join into one, or the parser
            // would see only the first piece of the data.
            ASSERT_EQ(lines.size(), 1u) << c.what;
            std::optional<ValueLine> back = parseValueLine(lines[0]);
            ASSERT_TRUE(back) << c.what << ": " << written;
            EXPECT_EQ(back->name, name);
            EXPECT_EQ(back->value, c.value) << c.what << ": " << written;
        }
    }
    // Long lists go on over short lines.
    std::string written = formatValueLine("n", {reg::kBinary, big});
    size_t start = 0, longest = 0;
    // Measures each line without its newline but with the backslash that continues it. Text after
    // the last newline would not be measured.
    for (size_t end; (end = written.find('\n', start)) != std::string::npos; start = end + 1)
        longest = std::max(longest, end - start);
    EXPECT_LE(longest, 80u);
    // A name holding "=" does not hide where the data starts.
    std::vector<std::string> lines = registryLines(formatValueLine("a=b", {reg::kBinary, big}));
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_TRUE(parseValueLine(lines[0]));
    EXPECT_EQ(parseValueLine(lines[0])->value.data, big);
    // Names are escaped like strings, so the quote inside does not end the name early. The empty
    // name becomes a bare @ without quotes.
    EXPECT_EQ(formatRemovedValueLine("a\"b"), "\"a\\\"b\"=-\n");
    EXPECT_EQ(formatRemovedValueLine(""), "@=-\n");
}

}  // namespace
}  // namespace installer
