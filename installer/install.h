// The install procedure and the steps the removal shares with it.
#pragma once
#include <string>
#include <vector>

#include "installer/context.h"

namespace installer {

constexpr const char kUninstallListName[] = "uninstall.dat";

// What one installation run has noticed on its way.
struct InstallState {
    bool restartNeeded = false;       // a file is replaced at the next restart
    bool registrationFailed = false;  // a self-registering program did not run or end in time
    bool stepFailed = false;          // a step showed an error and the installation went on
};

// The whole procedure behind Install: true for S_OK. A cancelled folder
// dialog is a success (the user chose to stop); anything that shows an error
// is a failure.
bool runInstall(Context& context, const std::vector<std::string>& files);

// Copies one file or folder; a file in use is replaced at the next restart
// unless the destination's version is not older. A folder succeeds when all
// of its entries do.
bool copyEntry(Context& context, InstallState& state, const std::string& from, const std::string& to);
bool replaceAtRestart(Context& context, const std::string& from, const std::string& to);
bool registerServer(Context& context, const std::string& library);
bool hasSelfRegister(Platform& platform, const std::string& program);
bool runWithSwitch(Platform& platform, const std::string& program, const char* commandSwitch);
// Creates a folder and each missing parent, level by level; a drive root
// counts as existing when the drive is there.
bool createFolderPath(Platform& platform, const std::string& path);

// Shortcuts: the Start-menu folder of the product, the link of a target in
// a folder, and which files get links.
std::optional<std::string> menuFolder(Platform& platform, const std::string& product);
std::string shortcutPath(const std::string& folder, const std::string& target);
bool getsShortcuts(const std::string& path);
void createShortcuts(Context& context, const std::string& product, const std::string& target, bool first);

// A line "[rename]"-style entry in WININIT.INI, for systems that refuse
// delayed moves: "[rename]" first when the file is empty.
bool appendWininit(Platform& platform, const std::string& line);

}  // namespace installer
