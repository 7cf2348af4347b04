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
bool enterFolder(Context& context, const std::string& commandLine, std::string& folder) {
    folder = folderArgument(commandLine);
    bool entered = !folder.empty() && context.platform.setCurrentFolder(folder);
    if (entered && context.readInstallData()) return true;
    context.showError(text::kNoInstallData);
    return false;
}

}  // namespace

int entryPoint(Context& context, const std::string& commandLine) {
    if (!context.readInstallData()) return context.showError(text::kNoInstallData);
    return context.showError(text::kEntryPointCalled, commandLine);
}

bool install(Context& context, const std::vector<std::string>& files) {
    if (!context.readInstallData()) {
        context.showError(text::kNoInstallData);
        return false;
    }
    return runInstall(context, files);
}

int modify(Context& context, const std::string& commandLine) {
    std::string folder;
    if (!enterFolder(context, commandLine, folder)) return 0;
    context.platform.setCurrentFolder("..");
    return context.inform(text::kNoChanges, context.data.productName);
}

void uninstall(Context& context, const std::string& commandLine) {
    std::string folder;
    if (!enterFolder(context, commandLine, folder)) return;
    std::optional<std::string> list = context.platform.readFile(kUninstallListName, Limits::textFileBytes);
    if (!list) {
        context.showError(text::kNoUninstallData);
        return;
    }
    std::vector<std::string> lines = splitLines(*list, SIZE_MAX);
    // Out of the folder, so that it can be removed.
    context.platform.setCurrentFolder("..");
    UninstallResult result = runUninstall(context, withoutTrailingSlash(folder), lines);
    if (!result.ok) return;
    context.inform(result.restartNeeded ? text::kRemovedAfterRestart : text::kRemoved, context.data.productName);
}

}  // namespace installer
