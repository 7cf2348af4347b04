// The tip as the tool prints it, in one file's lines and in a batch's.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "shellext/tipfields.h"

namespace tool {

// Texts come from the file: control characters become '?' (line feeds too
// unless kept).
std::string Printable(const std::string& text, bool keepLineFeeds);

// The eight tip fields with their names, in the order they are printed.
std::vector<std::pair<const char*, const std::string*>> TipFieldList(const shellext::TipFields& fields);

// The tip text the default settings give.
std::string DefaultTipText(const shellext::TipFields& fields);

}  // namespace tool
