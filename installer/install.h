// The install procedure and the steps the removal shares with it.
#pragma once
#include <functional>
#include <optional>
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
// A folder the installation created (below a folder entry, or the entry
// itself): removal takes it away only when nothing is left in it.
constexpr const char kFolderLine[] = "folder=";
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

// Copies one file; a file in use is replaced at the next restart unless the
// destination's version is newer. A folder is created, not filled: the copy
// phase walks folder entries itself, entry by entry.
bool copyEntry(Context& context, InstallState& state, const std::string& from, const std::string& to);
bool replaceAtRestart(Context& context, InstallState& state, const std::string& from, const std::string& to);
// Calls a registration export of the library; false, after the error box
// (failureFormat with the library's name and the system's text), when the
// library does not load or the export fails. A library without it is fine.
bool callServerExport(Context& context, const std::string& library, const char* exportName,
                      const char* failureFormat);
bool registerServer(Context& context, const std::string& library);
bool hasSelfRegister(Platform& platform, const std::string& program);
// True when the program started, ended in time and exited with 0; else
// `why` (when given) says which of these failed.
bool runWithSwitch(Platform& platform, const std::string& program, const char* commandSwitch,
                   std::string* why = nullptr);

// The first level of path below folder (path itself included) that is a
// link; none when the whole way is plain folders.
std::optional<std::string> linkOnTheWay(Platform& platform, const std::string& folder, const std::string& path);

// Where the product is installed, as the installer records it under the
// maker's machine-wide key; each product has one installation.
std::optional<std::string> recordedFolder(Context& context);
bool recordFolder(Context& context, const std::string& folder);
// Takes the record away when it names this folder.
void forgetFolder(Context& context, const std::string& folder);
// Creates a folder and each missing parent, level by level; a drive root
// counts as existing when the drive is there.
bool createFolderPath(Platform& platform, const std::string& path);

// Shortcuts: the Start-menu folder of the product, the link of a target in
// a folder, and which files get links.
std::optional<std::string> menuFolder(Platform& platform, const std::string& product);
std::string shortcutPath(const std::string& folder, const std::string& target);
bool getsShortcuts(const std::string& path);
// Makes the shortcuts of a target; gives back the links it wrote. Each
// link's full path goes to `record` before the link is made; a link it
// refuses is not made.
std::vector<std::string> createShortcuts(Context& context, const std::string& product, const std::string& target,
                                         bool first,
                                         const std::function<bool(const std::string&)>& record = nullptr);

}  // namespace installer
