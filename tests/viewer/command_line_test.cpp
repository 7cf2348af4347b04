// The path Glimpser takes from its command line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "viewer/command_line.h"

namespace {

using viewer::PathKind;

struct LineCase {
    const char* line;
    PathKind kind;
    const char* path;
};

class CommandLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLine, Path) {
    const LineCase& c = GetParam();
    char path[viewer::kPathBytes];
    std::memset(path, 'x', sizeof path);
    EXPECT_EQ(viewer::PathFromCommandLine(c.line, path), c.kind) << c.line;
    EXPECT_STREQ(path, c.path) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        // As the shell's verb passes it.
        LineCase{"\"C:\\Photos\\dsc 0001.nef\"", PathKind::File, "C:\\Photos\\dsc 0001.nef"},
        // Unquoted: the whole line, blanks included.
        LineCase{"C:\\Photos\\dsc 0001.nef", PathKind::File, "C:\\Photos\\dsc 0001.nef"},
        LineCase{"C:\\a.nef ", PathKind::File, "C:\\a.nef "},
        // After the closing quote nothing counts: a blank, another argument.
        LineCase{"\"C:\\a b.nef\" ", PathKind::File, "C:\\a b.nef"},
        LineCase{"\"C:\\a b.nef\" /x \"C:\\other.nef\"", PathKind::File, "C:\\a b.nef"},
        // A quote never closed runs to the end of the line.
        LineCase{"\"C:\\a b.nef", PathKind::File, "C:\\a b.nef"},
        // Nothing to show.
        LineCase{"", PathKind::Empty, ""}, LineCase{"\"", PathKind::Empty, ""},
        LineCase{"\"\"", PathKind::Empty, ""}, LineCase{"\"\" C:\\a.nef", PathKind::Empty, ""}));

TEST(CommandLineNull, IsEmpty) {
    char path[viewer::kPathBytes] = "stale";
    EXPECT_EQ(viewer::PathFromCommandLine(nullptr, path), PathKind::Empty);
    EXPECT_STREQ(path, "");
}

// 259 characters fill the buffer with its terminator; one more never becomes
// a shorter path naming some other file.
TEST(CommandLineLength, LongestPathFitsOneMoreIsRefused) {
    for (bool quoted : {false, true}) {
        for (size_t length : {size_t(259), size_t(260), size_t(4000)}) {
            const std::string name(length, 'a');
            const std::string line = quoted ? "\"" + name + "\" tail" : name;
            char path[viewer::kPathBytes];
            const PathKind kind = viewer::PathFromCommandLine(line.c_str(), path);
            if (length <= 259) {
                EXPECT_EQ(kind, PathKind::File) << length;
                EXPECT_EQ(std::string(path), name);
            } else {
                EXPECT_EQ(kind, PathKind::TooLong) << length << (quoted ? " quoted" : "");
                EXPECT_STREQ(path, "");
            }
        }
    }
}

}  // namespace
