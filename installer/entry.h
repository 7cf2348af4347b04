// The four exports' procedures, free of Win32: the edge turns their results
// into the values rundll32 and the setup program see.
#pragma once
#include <string>
#include <vector>

#include "installer/context.h"

namespace installer {

// The diagnostic entry: shows the command line in the error box.
int entryPoint(Context& context, const std::string& commandLine);
// true for S_OK, false for E_UNEXPECTED.
bool install(Context& context, const std::vector<std::string>& files);
int modify(Context& context, const std::string& commandLine);
// false when anything stays that should have gone (the boxes said what).
bool uninstall(Context& context, const std::string& commandLine);

}  // namespace installer
