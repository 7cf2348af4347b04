// The four exports' procedures, free of Win32: the edge turns their results
// into the values rundll32 and the setup program see.
#pragma once
#include <string>
#include <vector>

#include "installer/session.h"

namespace installer {

// The diagnostic entry: shows the command line in the error box.
int entryPoint(Session& session, const std::string& commandLine);
// true for S_OK, false for E_UNEXPECTED.
bool install(Session& session, const std::vector<std::string>& files);
int modify(Session& session, const std::string& commandLine);
void uninstall(Session& session, const std::string& commandLine);

}  // namespace installer
