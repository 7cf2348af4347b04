// The path Glimpser takes from its command line.
#include <gtest/gtest.h>

#include <string>

#include "viewer/command_line.h"

namespace {

using viewer::PathKind;

struct LineCase {
    const wchar_t* line;
    PathKind kind;
    const wchar_t* path;
};

class CommandLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLine, Path) {
    const LineCase& c = GetParam();
    std::wstring path = L"stale";
    EXPECT_EQ(viewer::PathFromCommandLine(c.line, path), c.kind) << testing::PrintToString(std::wstring(c.line));
    EXPECT_EQ(path, c.path) << testing::PrintToString(std::wstring(c.line));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        // As the shell's verb passes it.
        LineCase{L"\"C:\\Photos\\dsc 0001.nef\"", PathKind::File, L"C:\\Photos\\dsc 0001.nef"},
        // Any script, as the wide line holds it.
        LineCase{L"\"C:\\check\\\x0444\x043E\x0442\x043E\\\x5199\x771F.nef\"", PathKind::File,
                 L"C:\\check\\\x0444\x043E\x0442\x043E\\\x5199\x771F.nef"},
        LineCase{L"\"C:\\check\\\xD83D\xDCF7 shot.nef\"", PathKind::File, L"C:\\check\\\xD83D\xDCF7 shot.nef"},
        // Unquoted: the whole line, blanks included.
        LineCase{L"C:\\Photos\\dsc 0001.nef", PathKind::File, L"C:\\Photos\\dsc 0001.nef"},
        LineCase{L"C:\\a.nef ", PathKind::File, L"C:\\a.nef "},
        // After the closing quote nothing counts: a blank, another argument.
        LineCase{L"\"C:\\a b.nef\" ", PathKind::File, L"C:\\a b.nef"},
        LineCase{L"\"C:\\a b.nef\" /x \"C:\\other.nef\"", PathKind::File, L"C:\\a b.nef"},
        // A quote never closed runs to the end of the line.
        LineCase{L"\"C:\\a b.nef", PathKind::File, L"C:\\a b.nef"},
        // Nothing to show.
        LineCase{L"", PathKind::Empty, L""}, LineCase{L"\"", PathKind::Empty, L""},
        LineCase{L"\"\"", PathKind::Empty, L""}, LineCase{L"\"\" C:\\a.nef", PathKind::Empty, L""}));

TEST(CommandLineNull, IsEmpty) {
    std::wstring path = L"stale";
    EXPECT_EQ(viewer::PathFromCommandLine(nullptr, path), PathKind::Empty);
    EXPECT_EQ(path, L"");
    EXPECT_EQ(std::wstring(viewer::ArgumentsOf(nullptr)), L"");
}

// The longest path the wide functions open fits; one more never becomes a
// shorter path naming some other file.
TEST(CommandLineLength, LongestPathFitsOneMoreIsRefused) {
    for (bool quoted : {false, true}) {
        for (size_t length : {size_t(260), size_t(viewer::kPathChars), size_t(viewer::kPathChars) + 1}) {
            const std::wstring name(length, L'a');
            const std::wstring line = quoted ? L"\"" + name + L"\" tail" : name;
            std::wstring path;
            const PathKind kind = viewer::PathFromCommandLine(line.c_str(), path);
            if (length <= viewer::kPathChars) {
                EXPECT_EQ(kind, PathKind::File) << length;
                EXPECT_EQ(path, name);
            } else {
                EXPECT_EQ(kind, PathKind::TooLong) << length << (quoted ? " quoted" : "");
                EXPECT_EQ(path, L"");
            }
        }
    }
}

// The program's own name goes, quoted or not, with the blanks behind it.
TEST(CommandLineArguments, WhatFollowsTheProgramsName) {
    const struct {
        const wchar_t* line;
        const wchar_t* arguments;
    } cases[] = {
        {L"\"C:\\Program Files\\Glimpser.exe\" \"C:\\a b.nef\"", L"\"C:\\a b.nef\""},
        {L"Glimpser.exe \t C:\\a.nef", L"C:\\a.nef"},
        {L"\"C:\\\x0444\x043E\x0442\x043E\\Glimpser.exe\"\"C:\\a.nef\"", L"\"C:\\a.nef\""},
        {L"Glimpser.exe", L""},
        {L"\"C:\\never closed", L""},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(viewer::ArgumentsOf(c.line)), c.arguments) << testing::PrintToString(std::wstring(c.line));
}

}  // namespace
