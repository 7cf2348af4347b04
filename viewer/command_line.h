// The file named on Glimpser's command line, taken from the whole UTF-16
// line the system keeps (GetCommandLineW), so that a name of any script
// arrives as it is.
#pragma once
#include <string>

#include "viewer/layout.h"

namespace viewer {

enum class PathKind {
    Empty,    // nothing to show: the program ends without a window
    File,     // path holds the file to show
    TooLong,  // longer than kPathChars: the window shows no picture
};

// The text after the program's name and the blanks behind it, as the
// platform hands it to a program's entry point: a name that starts with a
// double quote ends at the next one, any other at the first blank. A null
// line gives "".
const wchar_t* ArgumentsOf(const wchar_t* commandLine);

// line is the text after the program's name. A path in double quotes ends
// at the closing quote and whatever follows is ignored (a quote never
// closed runs to the end of the line); an unquoted path is the whole line,
// blanks included. path is empty unless the result is File.
PathKind PathFromCommandLine(const wchar_t* line, std::wstring& path);

}  // namespace viewer
