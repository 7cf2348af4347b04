// The command lines of the setup program and of the removal program: the
// text after the program's own name, in UTF-8. Switches start with "/" or
// "-" and are compared without regard to case.
//
//   setup.exe [/quiet [/dir FOLDER]] | /?
//   NestlowUninstall.exe [/quiet] FOLDER
#pragma once
#include <optional>
#include <string>

namespace installer {

struct SetupSwitches {
    bool quiet = false;
    bool help = false;
    std::optional<std::string> folder;  // /dir: the folder dialog's answer
    std::string error;                  // why the line is refused; empty when it is not
};

// Words are separated by blanks and tabs; double quotes group blanks into
// a word and are dropped.
SetupSwitches parseSetupLine(const std::string& line);

struct RemovalSwitches {
    bool quiet = false;
    std::string folderLine;  // the rest of the line, as the removal export takes it
};

RemovalSwitches parseRemovalLine(const std::string& line);

// What /? shows, and what a refused line is answered with.
extern const char kSetupUsage[];

}  // namespace installer
