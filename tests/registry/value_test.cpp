// Values as the registry stores them, and the names and places of keys.
#include <gtest/gtest.h>

#include "registry/keypath.h"
#include "registry/value.h"

namespace {

// Lays out each unit low byte first, so 0x20AC becomes AC 20. Bits above the sixteenth are
// dropped, which is why a character beyond U+FFFF has to be passed as its two surrogates.
std::vector<uint8_t> Units(std::initializer_list<uint32_t> units) {
    std::vector<uint8_t> bytes;
    for (uint32_t unit : units) {
        bytes.push_back(uint8_t(unit));
        bytes.push_back(uint8_t(unit >> 8));
    }
    return bytes;
}

TEST(Values, TextBetweenUtf8AndUtf16) {
    struct Case {
        const char* what;
        std::string utf8;
        std::vector<uint8_t> utf16;
        std::string back;  // what UTF-16 reads back as
    };
    // The pair is U+1F4F7 less 0x10000, 0xF4F7, split into ten bits each: 0xD800 + 0x3D and 0xDC00
    // + 0xF7. In the malformed cases every rejected byte gives a U+FFFD of its own, so E2 82
    // without its third byte gives two, and C0 AF must not turn into a slash.
    const Case cases[] = {
        {"ASCII with a multi-string's zeros", std::string("a\0b\0\0", 5), Units({'a', 0, 'b', 0, 0}),
         std::string("a\0b\0\0", 5)},
        {"two and three bytes", "\xC3\xA9\xE2\x82\xAC", Units({0xE9, 0x20AC}), "\xC3\xA9\xE2\x82\xAC"},
        {"a surrogate pair", "\xF0\x9F\x93\xB7", Units({0xD83D, 0xDCF7}), "\xF0\x9F\x93\xB7"},
        {"an invalid byte", "a\xFFz", Units({'a', 0xFFFD, 'z'}), "a\xEF\xBF\xBDz"},
        {"a sequence cut short", "a\xE2\x82", Units({'a', 0xFFFD, 0xFFFD}), "a\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"an overlong slash", "\xC0\xAF", Units({0xFFFD, 0xFFFD}), "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"an encoded surrogate", "\xED\xA0\x80", Units({0xFFFD, 0xFFFD, 0xFFFD}),
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    // Both directions start from the table, so a malformed text is expected back as EF BF BD and
    // not as its first bytes.
    for (const Case& c : cases) {
        EXPECT_EQ(c.utf16, reg::Utf16Bytes(c.utf8)) << c.what;
        EXPECT_EQ(c.back, reg::Utf8Text(c.utf16)) << c.what;
    }
    // Unpaired surrogates read as U+FFFD; an odd last byte is no unit.
    EXPECT_EQ("\xEF\xBF\xBD" "a\xEF\xBF\xBD", reg::Utf8Text(Units({0xDC00, 'a', 0xD800})));
    EXPECT_EQ("a", reg::Utf8Text({'a', 0, 'b'}));
}

TEST(Values, StringsAndWords) {
    // The stored data includes the terminating zero unit: two characters take six bytes.
    EXPECT_EQ((reg::Value{reg::kSz, Units({'P', 0xE9, 0})}), reg::StringValue("P\xC3\xA9"));
    EXPECT_EQ("P\xC3\xA9", reg::StringOf(reg::StringValue("P\xC3\xA9")));
    EXPECT_EQ("ab", reg::StringOf({reg::kSz, Units({'a', 'b', 0, 'c', 0})})) << "up to the first zero";
    EXPECT_EQ("ab", reg::StringOf({reg::kSz, Units({'a', 'b'})})) << "without a terminator";
    EXPECT_EQ(std::nullopt, reg::StringOf({reg::kExpandSz, Units({'a', 0})})) << "another type";
    // Stricter than Utf8Text, which puts U+FFFD in place of a lone surrogate: here the whole
    // string is refused.
    EXPECT_EQ(std::nullopt, reg::StringOf({reg::kSz, Units({0xD800, 'a', 0})})) << "an unpaired surrogate";
    EXPECT_EQ((reg::Value{reg::kDword, {0x78, 0x56, 0x34, 0x12}}), reg::DwordValue(0x12345678));
}

TEST(KeyPaths, AtOrBelowIgnoresCaseAndNeedsWholeLevels) {
    struct Case {
        const char* path;
        const char* base;
        bool below;
    };
    // An equal path counts as below. ".nefx" begins with ".nef" but goes on without a backslash,
    // so it is a sibling.
    const Case cases[] = {
        {".nef", ".NEF", true},         {".nef\\ShellEx", ".nef", true}, {".nefx", ".nef", false},
        {".ne", ".nef", false},         {"a\\b", "a\\b\\c", false},     {"", "", true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.below, reg::AtOrBelow(c.path, c.base)) << c.path << " / " << c.base;
    // By path alone a\b lies below a; the differing roots decide.
    EXPECT_FALSE(reg::AtOrBelow(reg::Key{reg::Root::CurrentUser, "a\\b"}, reg::Key{reg::Root::LocalMachine, "a"}));
}

TEST(KeyPaths, MachineKeysAndShortRootNames) {
    const reg::Key classes = reg::MachineKey(reg::Root::ClassesRoot, ".nef\\ShellEx");
    EXPECT_EQ(reg::Root::LocalMachine, classes.root);
    EXPECT_EQ("Software\\Classes\\.nef\\ShellEx", classes.path);
    // Only the merged root is rewritten; a key under the user's root keeps its root and path.
    const reg::Key user = reg::MachineKey(reg::Root::CurrentUser, "Software\\Classes\\.nef");
    EXPECT_EQ(reg::Root::CurrentUser, user.root);
    EXPECT_EQ("Software\\Classes\\.nef", user.path);

    for (reg::Root root : {reg::Root::ClassesRoot, reg::Root::CurrentUser, reg::Root::LocalMachine, reg::Root::Users}) {
        reg::Root back = reg::Root::Users;
        ASSERT_TRUE(reg::RootFromShortName(reg::ShortRootName(root), back));
        EXPECT_EQ(root, back);
    }
    reg::Root none;
    EXPECT_FALSE(reg::RootFromShortName("hklm", none)) << "names are exact";
}

}  // namespace
