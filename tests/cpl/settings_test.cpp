// The conversions of one setting: registry bytes in, control state out,
// control state in, registry bytes out.
#include "cpl/settings.h"

#include <gtest/gtest.h>

#include <climits>

#include "fakes.h"

namespace {

using cpl::boolSetting;
using cpl::intSetting;
using cpltest::Dword;
using cpltest::Text;
using cpltest::Value;

// Data as loadAll hands it over: the value's bytes at the start of a buffer
// whose other bytes are left from before (0xAA here), which must not count.
struct Read {
    const char* what;
    Value value;
};

// The real size goes to fromRegistry separately. A conversion that ignored it would read a lone 00
// as 0xAAAAAA00 and call it on. The value must fit into kReadBufferBytes, as the copy does not
// check.
std::vector<uint8_t> InDirtyBuffer(const Value& v) {
    std::vector<uint8_t> buffer(cpl::kReadBufferBytes, 0xAA);
    std::copy(v.bytes.begin(), v.bytes.end(), buffer.begin());
    return buffer;
}

struct BoolReadCase {
    Read read;
    int expected;  // 0 or 1; -1: the value stays as it was
};

TEST(BoolSetting, FromRegistry) {
    const BoolReadCase cases[] = {
        {{"dword 5", Dword(5)}, 1},
        {{"dword 0", Dword(0)}, 0},
        {{"dword 0x80000000", Dword(0x80000000u)}, 1},
        // Short DWORDs: the missing bytes are zero.
        {{"one byte 0", {reg::kDword, {0x00}}}, 0},
        {{"one byte 1", {reg::kDword, {0x01}}}, 1},
        {{"two bytes 00 01", {reg::kDword, {0x00, 0x01}}}, 1},
        {{"three bytes 0", {reg::kDword, {0x00, 0x00, 0x00}}}, 0},
        {{"no bytes", {reg::kDword, {}}}, 0},
        // What the extension would not take as a word leaves the value alone.
        {{"dword of 8 bytes", {reg::kDword, {1, 0, 0, 0, 0, 0, 0, 0}}}, -1},
        {{"text \"0\"", Text("0")}, -1},
        {{"text \"1\"", Text("1")}, -1},
        {{"binary 1", {reg::kBinary, {1, 0, 0, 0}}}, -1},
        {{"big-endian dword 0", {cpltest::kRegDwordBigEndian, {0, 0, 0, 0}}}, -1},
        {{"qword 0", {reg::kQword, {0, 0, 0, 0, 0, 0, 0, 0}}}, -1},
    };
    for (const BoolReadCase& c : cases) {
        for (bool before : {false, true}) {
            boolSetting s("flash", 1005, before);
            const std::vector<uint8_t> buffer = InDirtyBuffer(c.read.value);
            s.fromRegistry(c.read.value.type, buffer.data(), uint32_t(c.read.value.bytes.size()));
            const bool expected = c.expected < 0 ? before : c.expected == 1;
            EXPECT_EQ(expected, s.value) << c.read.what << ", value before " << before;
        }
    }
}

TEST(IntSetting, FromRegistry) {
    const struct {
        Read read;
        int32_t expected;  // from 1024
    } cases[] = {
        {{"dword 2048", Dword(2048)}, 2048},
        {{"dword 0", Dword(0)}, 0},
        {{"dword 0xFFFFFFFF", Dword(0xFFFFFFFFu)}, -1},
        {{"dword 0x80000000", Dword(0x80000000u)}, INT32_MIN},
        {{"two bytes 00 08", {reg::kDword, {0x00, 0x08}}}, 2048},
        {{"one byte 7", {reg::kDword, {0x07}}}, 7},
        {{"text \"2048\"", Text("2048")}, 1024},
        {{"binary 2048", {reg::kBinary, {0x00, 0x08, 0, 0}}}, 1024},
        {{"qword 2048", {reg::kQword, {0x00, 0x08, 0, 0, 0, 0, 0, 0}}}, 1024},
        {{"dword of 8 bytes", {reg::kDword, {0x00, 0x08, 0, 0, 0, 0, 0, 0}}}, 1024},
    };
    for (const auto& c : cases) {
        intSetting s("maxtiff", 1001, 1024);
        const std::vector<uint8_t> buffer = InDirtyBuffer(c.read.value);
        s.fromRegistry(c.read.value.type, buffer.data(), uint32_t(c.read.value.bytes.size()));
        EXPECT_EQ(c.expected, s.value) << c.read.what;
    }
}

TEST(BoolSetting, ControlStateBothWays) {
    cpltest::FakeControl box;
    boolSetting on("model", 1002, true), off("model", 1002, false);
    // The checked state goes first because the fake box starts unchecked; in the other order, an
    // unchecking that did nothing would pass.
    on.toControl(box);
    EXPECT_EQ(cpl::kChecked, box.check);
    off.toControl(box);
    EXPECT_EQ(cpl::kUnchecked, box.check);

    const struct {
        int state;
        bool expected;
    } reads[] = {{0, false}, {1, true}, {2, false} /* indeterminate */};
    for (const auto& r : reads) {
        // Unlike unusable registry data, an indeterminate box does not keep the old value: it
        // gives false from either start.
        for (bool before : {false, true}) {
            boolSetting s("model", 1002, before);
            box.check = r.state;
            s.fromControl(box);
            EXPECT_EQ(r.expected, s.value) << "state " << r.state;
        }
    }
}

// INT32_MIN is in the list because its magnitude does not fit into 32 signed bits, so a conversion
// that first negates the number would go wrong on it.
TEST(IntSetting, ShowsDecimalText) {
    const struct {
        int32_t value;
        const char* text;
    } cases[] = {{1024, "1024"}, {0, "0"}, {-5, "-5"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
    for (const auto& c : cases) {
        cpltest::FakeControl edit;
        intSetting(std::string("maxtiff"), 1001, c.value).toControl(edit);
        EXPECT_EQ(c.text, edit.shown);
    }
}

// Leading white space and one sign are accepted, then digits up to the first other character.
// Numbers out of range stop at the nearest limit instead of wrapping: 2147483648 gives INT32_MAX.
// The sign must touch the digits, so "- 1" gives 0, and a text without a number cannot be told
// from a written 0.
TEST(ParseDecimal32, FollowsStrtolForBase10) {
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"1024", 1024},
        {"0", 0},
        {"", 0},
        {"abc", 0},
        {"  42", 42},
        {"\t\n\v\f\r 7", 7},
        {"+7", 7},
        {"-13", -13},
        {"-0", 0},
        {"12abc", 12},
        {"1e5", 1},
        {"3.9", 3},
        {"0x10", 0},  // base 10: the x ends the number
        {"007", 7},
        {"-", 0},
        {"+", 0},
        {"+-1", 0},
        {"- 1", 0},
        {"1 2", 1},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"99999999999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"-99999999999999999999999999", INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, cpl::ParseDecimal32(c.text)) << '"' << c.text << '"';
}

// The fake control cuts its text at the length it is asked for, so these cases show how much
// fromControl requests. Of "000000000000000123" the first fifteen characters are all zeros and the
// 123 is lost.
TEST(IntSetting, FromControlReadsFifteenCharacters) {
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"2048", 2048},
        {" -77 pixels", -77},
        {"", 0},
        {"123456789012345678", INT32_MAX},  // 123456789012345 is past 32 bits already
        {"000000000000000123", 0},          // the digits after the fifteenth are not read
        {"              1", 1},             // fifteen characters
        {"               1", 0},            // sixteen
    };
    for (const auto& c : cases) {
        cpltest::FakeControl edit;
        edit.shown = c.text;
        // Starting at 1024 shows that an empty text sets 0 rather than leaving the value alone, as
        // unusable registry data would.
        intSetting s("maxtiff", 1001, 1024);
        s.fromControl(edit);
        EXPECT_EQ(c.expected, s.value) << '"' << c.text << '"';
    }
}

TEST(Settings, ToRegistryGivesOneDword) {
    const boolSetting on("cache", 1009, true), off("cache", 1009, false);
    const intSetting standard("maxtiff", 1001, 1024), negative("maxtiff", 1001, -2);
    const struct {
        const char* what;
        const cpl::setting& s;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"on", on, {1, 0, 0, 0}},
        {"off", off, {0, 0, 0, 0}},
        {"1024", standard, {0x00, 0x04, 0, 0}},
        {"-2", negative, {0xFE, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        uint8_t data[cpl::kReadBufferBytes] = {};
        uint32_t type = 0, size = sizeof data;
        ASSERT_TRUE(c.s.toRegistry(&type, data, &size)) << c.what;
        EXPECT_EQ(reg::kDword, type) << c.what;
        EXPECT_EQ(c.bytes, std::vector<uint8_t>(data, data + size)) << c.what;

        // No room for a word: nothing is stored.
        uint8_t small[3] = {9, 9, 9};
        type = 77, size = sizeof small;
        EXPECT_FALSE(c.s.toRegistry(&type, small, &size)) << c.what;
        EXPECT_EQ(77u, type);
        EXPECT_EQ(3u, size);
        EXPECT_EQ(9, small[0]);
    }
}

}  // namespace
