// The removal behind Uninstall, from the uninstall list.
#pragma once
#include <string>
#include <vector>

#include "installer/context.h"

namespace installer {

struct UninstallResult {
    bool ok = true;
    bool restartNeeded = false;
};

// Works through the list's lines in order; only paths inside the folder
// are touched.
UninstallResult runUninstall(Context& context, const std::string& folder, const std::vector<std::string>& lines);

void unregisterServer(Platform& platform, const std::string& library);
// Deletes a file or folder tree; what cannot be deleted now is deleted at
// the next restart. A path that is already gone needs nothing.
void deleteEntry(Platform& platform, const std::string& path, bool& restartNeeded);
void deleteAtRestart(Platform& platform, const std::string& path);
// Deletes the links the installation made for the listed files, the
// Start-menu folder when nothing else is left in it, and the desktop link
// of the first program.
void removeShortcuts(Context& context, const std::string& product, const std::string& firstProgram,
                     const std::vector<std::string>& lines);

}  // namespace installer
