#include "installer/entry.h"

#include "installer/install.h"
#include "installer/limits.h"
#include "installer/messages.h"
#include "installer/paths.h"
#include "installer/uninstall.h"

namespace installer {

namespace {

// Makes the installation folder of a rundll32 command line current and
// reads its installation data; shows the error box when either fails.
bool enterFolder(Session& session, const std::string& commandLine, std::string& folder) {
    folder = folderArgument(commandLine);
    bool entered = !folder.empty() && session.platform.setCurrentFolder(folder);
    if (entered && session.readInstallData()) return true;
    session.showError(text::kNoInstallData);
    return false;
}

}  // namespace

int entryPoint(Session& session, const std::string& commandLine) {
    if (!session.readInstallData()) return session.showError(text::kNoInstallData);
    return session.showError(text::kEntryPointCalled, commandLine);
}

bool install(Session& session, const std::vector<std::string>& files) {
    if (!session.readInstallData()) {
        session.showError(text::kNoInstallData);
        return false;
    }
    return runInstall(session, files);
}

int modify(Session& session, const std::string& commandLine) {
    std::string folder;
    if (!enterFolder(session, commandLine, folder)) return 0;
    session.platform.setCurrentFolder("..");
    return session.inform(text::kNoChanges, session.data.productName);
}

void uninstall(Session& session, const std::string& commandLine) {
    std::string folder;
    if (!enterFolder(session, commandLine, folder)) return;
    std::optional<std::string> list = session.platform.readFile(kUninstallListName, Limits::textFileBytes);
    if (!list) {
        session.showError(text::kNoUninstallData);
        return;
    }
    std::vector<std::string> lines = splitLines(*list, SIZE_MAX);
    // Out of the folder, so that it can be removed.
    session.platform.setCurrentFolder("..");
    UninstallResult result = runUninstall(session, withoutTrailingSlash(folder), lines);
    if (!result.ok) return;
    session.inform(result.restartNeeded ? text::kRemovedAfterRestart : text::kRemoved, session.data.productName);
}

}  // namespace installer
