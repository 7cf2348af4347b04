/*
 * Builds the shell's command line and icon reference for a viewer beside the DLL, both from one
 * path helper, with quotes so that spaces do not split arguments.
 */
#include "shellext/previewverb.h"

namespace shellext {

namespace {

std::string ViewerPath(const std::string& modulePath) {
    const size_t separator = modulePath.find_last_of("\\/");
    const std::string folder = separator == std::string::npos ? std::string() : modulePath.substr(0, separator);
    return folder + "\\" + kViewerFileName;
}

}  // namespace

std::string PreviewCommand(const std::string& modulePath) { return "\"" + ViewerPath(modulePath) + "\" \"%1\""; }

std::string ViewerIcon(const std::string& modulePath) { return ViewerPath(modulePath) + ",0"; }

}  // namespace shellext
