#include "shellext/previewverb.h"

namespace shellext {

std::string PreviewCommand(const std::string& modulePath) {
    const size_t separator = modulePath.find_last_of("\\/");
    const std::string folder = separator == std::string::npos ? std::string() : modulePath.substr(0, separator);
    return "\"" + folder + "\\" + kViewerFileName + "\" \"%1\"";
}

}  // namespace shellext
