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
    std::vector<std::string> folders;   // folders that stay because they hold what is not ours
};

// Works through the list's lines in order; only paths inside the folder,
// and links in the Start menu or on the desktop, are touched. The folder
// is a full path, as Platform::fullPath gives it.
UninstallResult runUninstall(Context& context, const std::string& folder, const std::vector<std::string>& lines);

// The closing message of a removal that succeeded: `done`, then what was
// left alone and which folders stay.
std::string closingText(const UninstallResult& result, const std::string& done);

// Calls the library's DllUnregisterServer; false, after the error box, when
// it cannot be loaded or the export fails. A library without it is fine.
bool unregisterServer(Context& context, const std::string& library);
// Deletes one file, or the link itself when the name is a link; what cannot
// be deleted now is deleted at the next restart (never a link: the restart
// would follow it), what cannot even be scheduled is added to `staying`. A
// path that is already gone needs nothing.
void deleteEntry(Platform& platform, const std::string& path, UninstallResult& result);

}  // namespace installer
