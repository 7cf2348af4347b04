// The install procedure and the steps the removal shares with it.
#pragma once
#include <string>
#include <vector>

#include "installer/context.h"

namespace installer {

constexpr const char kUninstallListName[] = "uninstall.dat";
// Lines of the uninstall list beside the paths of installed files: a link
// the installation made, and a file of the user's that was there before,
// kept beside it with the suffix until the removal puts it back.
constexpr const char kLinkLine[] = "link=";
constexpr const char kKeptLine[] = "kept=";
constexpr const char kKeptSuffix[] = ".bak";
// The program the installed-programs entry starts; like the installer's own
// module it goes to the Windows folder, outside what it removes.
constexpr const char kRemovalProgram[] = "NestlowUninstall.exe";

// What one installation run has noticed on its way.
struct InstallState {
    bool restartNeeded = false;       // a file is replaced at the next restart
    bool reported = false;            // the failing step showed its own error
    bool registrationFailed = false;  // a self-registering program did not run or end in time
    bool stepFailed = false;          // a step showed an error and the installation went on
};

// The whole procedure behind Install: true for S_OK. A cancelled folder
// dialog is a success (the user chose to stop); anything that shows an error
// is a failure.
bool runInstall(Context& context, const std::vector<std::string>& files);

// Copies one file or folder; a file in use is replaced at the next restart
// unless the destination's version is newer. A folder succeeds when all
// of its entries do.
bool copyEntry(Context& context, InstallState& state, const std::string& from, const std::string& to);
bool replaceAtRestart(Context& context, InstallState& state, const std::string& from, const std::string& to);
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
// Makes the shortcuts of a target; gives back the links it wrote.
std::vector<std::string> createShortcuts(Context& context, const std::string& product, const std::string& target,
                                         bool first);

}  // namespace installer
