// The file named on Glimpser's command line.
#pragma once
#include "viewer/layout.h"

namespace viewer {

enum class PathKind {
    Empty,    // nothing to show: the program ends without a window
    File,     // path holds the file to show
    TooLong,  // does not fit the path buffer: the window shows no picture
};

// line is the text after the program's name and the blanks behind it. A
// path in double quotes ends at the closing quote and whatever follows is
// ignored (a quote never closed runs to the end of the line); an unquoted
// path is the whole line, blanks included. path is empty unless the result
// is File.
PathKind PathFromCommandLine(const char* line, char (&path)[kPathBytes]);

}  // namespace viewer
