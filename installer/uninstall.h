// The removal behind Uninstall, from the uninstall list.
#pragma once
#include <string>
#include <vector>

#include "installer/context.h"

namespace installer {

struct UninstallResult {
    bool ok = true;
    bool restartNeeded = false;         // something is deleted at the next restart
    std::vector<std::string> skipped;   // list and backup lines that lead outside what the installation made
    std::vector<std::string> staying;   // files neither deleted nor scheduled
};

// Works through the list's lines in order; only paths inside the folder,
// and links in the Start menu or on the desktop, are touched. The folder
// is a full path, as Platform::fullPath gives it.
UninstallResult runUninstall(Context& context, const std::string& folder, const std::vector<std::string>& lines);

void unregisterServer(Platform& platform, const std::string& library);
// Deletes a file or folder tree; what cannot be deleted now is deleted at
// the next restart, what cannot even be scheduled is added to `staying`.
// A path that is already gone needs nothing.
void deleteEntry(Platform& platform, const std::string& path, UninstallResult& result);

}  // namespace installer
