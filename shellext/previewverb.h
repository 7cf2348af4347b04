// The "Preview" verb on .nef files: the command by which the shell starts
// the viewer Glimpser from the DLL's own folder.
#pragma once
#include <string>

namespace shellext {

constexpr char kPreviewVerb[] = "Preview";
constexpr char kViewerFileName[] = "Glimpser.exe";

// "<folder>\Glimpser.exe" "%1" for a module at modulePath; the folder is
// everything before the last backslash or slash (nothing without one).
std::string PreviewCommand(const std::string& modulePath);

// <folder>\Glimpser.exe,0: the viewer's icon, for the file type's DefaultIcon.
std::string ViewerIcon(const std::string& modulePath);

}  // namespace shellext
