// Path rules of the installer: names and extensions compared without regard
// to case, the 260-character limit, and the folder argument of rundll32.
#pragma once
#include <string>

namespace installer {

bool equalNoCase(const std::string& a, const std::string& b);

// The text after the last backslash (the whole text without one).
std::string fileName(const std::string& path);
// The text after the last "." of the name, empty when there is none.
std::string extension(const std::string& path);
// The text cut at its last "." (unchanged without one).
std::string cutAtLastDot(const std::string& text);
// The path cut at its last backslash; empty without one.
std::string parentFolder(const std::string& path);
// Without trailing backslashes.
std::string withoutTrailingSlash(std::string path);

// A full path: a drive root ("C:\...") or a network share ("\\server\...").
bool isFullPath(const std::string& path);

// Whether a path fits the installer's path buffers with its terminator.
bool fitsPath(const std::string& path);

// The path as the system folds it, text only: forward slashes turned,
// repeated backslashes joined, "." and ".." levels resolved (".." never
// climbs above the drive or share), trailing dots and blanks of each level
// dropped. Short names and case stay: comparisons ignore case, and
// Platform::fullPath makes names long.
std::string foldPath(const std::string& path);

// Whether path lies inside folder (folder itself excluded); both are folded
// first, so "..\" and "." cannot lead out.
bool isInside(const std::string& path, const std::string& folder);

// Whether a text (a registry value, a command line) names the folder as a
// whole path: the folder's text, not preceded by a name character and
// followed by the end, a separator or a closing quote. So C:\A\Pixmoor Pro
// and C:\A\Pixmoor2 do not name C:\A\Pixmoor; case is ignored.
bool namesFolder(const std::string& text, const std::string& folder);

// Whether a name from the installation data can be one level of a folder:
// not empty, "." or "..", no control characters, separators or characters
// Windows refuses in names, no trailing dot or blank (Windows drops them).
bool usableName(const std::string& name);

// The installation folder as rundll32 passes it: the rest of its command
// line, without surrounding blanks and one pair of double quotes.
std::string folderArgument(const std::string& commandLine);

}  // namespace installer
