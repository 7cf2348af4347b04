// What the setup program, the removal program and Nestlow.dll share for a
// quiet run: the command line after the program's name, and setup.log.
#pragma once
#include <string>
#include <vector>

namespace installer::win32edge {

// The command line after the program's own name (quoted or not) and the
// blanks that follow it.
const wchar_t* RestOfCommandLine(const wchar_t* line);

// Appends one run's entry, headed by the local time, to setup.log in the
// user's temporary folder (UTF-8, one line end of the system a line).
bool AppendSetupLog(const std::string& heading, const std::vector<std::string>& transcript);

}  // namespace installer::win32edge
