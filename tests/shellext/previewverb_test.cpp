// The command the "Preview" verb runs: Glimpser beside the DLL, the file in
// quotes.
#include "shellext/previewverb.h"

#include <gtest/gtest.h>

namespace {

TEST(PreviewCommand, GlimpserFromTheModulesFolder) {
    const struct {
        const char* module;
        const char* command;
    } cases[] = {
        {"C:\\Tools\\Pixmoor.DLL", "\"C:\\Tools\\Glimpser.exe\" \"%1\""},
        {"C:\\Program Files\\Brambleco\\Pixmoor\\Pixmoor.dll",
         "\"C:\\Program Files\\Brambleco\\Pixmoor\\Glimpser.exe\" \"%1\""},
        {"C:\\Pixmoor.dll", "\"C:\\Glimpser.exe\" \"%1\""},
        // The last separator of either kind ends the folder.
        {"Z:/home/user/Pixmoor.dll", "\"Z:/home/user\\Glimpser.exe\" \"%1\""},
        {"C:\\a/b\\Pixmoor.dll", "\"C:\\a/b\\Glimpser.exe\" \"%1\""},
        {"C:\\a\\b/Pixmoor.dll", "\"C:\\a\\b\\Glimpser.exe\" \"%1\""},
        // No folder at all: the viewer's name alone after the backslash.
        {"Pixmoor.dll", "\"\\Glimpser.exe\" \"%1\""},
        {"", "\"\\Glimpser.exe\" \"%1\""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.command, shellext::PreviewCommand(c.module)) << c.module;
}

}  // namespace
