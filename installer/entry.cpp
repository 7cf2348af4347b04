#include "installer/entry.h"

#include "installer/install.h"
#include "installer/limits.h"
#include "installer/messages.h"
#include "installer/paths.h"
#include "installer/registry.h"
#include "installer/uninstall.h"

namespace installer {

namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += (out.empty() ? "" : "\n") + line;
    return out;
}

// Makes the installation folder of a rundll32 command line current and
// reads its installation data; shows the error box when either fails. The
// folder comes back as the system means it, however it was spelt.
bool enterFolder(Context& context, const std::string& commandLine, std::string& folder) {
    folder = folderArgument(commandLine);
    if (!folder.empty()) folder = withoutTrailingSlash(context.platform.fullPath(folder));
    if (folder.empty() || !context.platform.setCurrentFolder(folder)) {
        context.showError(text::kNoInstallData);
        return false;
    }
    return context.loadInstallData();
}

}  // namespace

int entryPoint(Context& context, const std::string& commandLine) {
    if (!context.readInstallData()) return context.showError(text::kNoInstallData);
    return context.showError(text::kEntryPointCalled, commandLine);
}

bool install(Context& context, const std::vector<std::string>& files) {
    return context.loadInstallData() && runInstall(context, files);
}

int modify(Context& context, const std::string& commandLine) {
    std::string folder;
    if (!enterFolder(context, commandLine, folder)) return 0;
    context.platform.setCurrentFolder("..");
    return context.inform(text::kNoChanges, context.data.productName);
}

bool uninstall(Context& context, const std::string& commandLine) {
    std::string folder;
    if (!enterFolder(context, commandLine, folder)) return false;
    // Only a user who may change the maker's machine-wide key, as the
    // installation needed, can undo it; anyone else would change nothing.
    if (!openRegistryPath(context.platform, "HKEY_LOCAL_MACHINE\\Software\\" + context.data.companyName)) {
        context.showError(text::kNotAuthorizedToRemove, context.data.productName);
        return false;
    }
    std::optional<std::string> list = context.platform.readFile(kUninstallListName, Limits::textFileBytes);
    if (!list) {
        context.showError(text::kNoUninstallData);
        return false;
    }
    std::vector<std::string> lines = splitLines(*list, SIZE_MAX);
    // Out of the folder, so that it can be removed.
    context.platform.setCurrentFolder("..");
    UninstallResult result = runUninstall(context, folder, lines);
    if (!result.staying.empty()) {
        context.showError(text::kNotDeletedAtRestart, joined(result.staying));
        result.ok = false;
    }
    if (!result.ok) return false;
    std::string done = formatMessage(result.restartNeeded ? text::kRemovedAfterRestart : text::kRemoved,
                                     context.data.productName);
    context.platform.messageBox(closingText(result, done), context.data.companyName, Box::Ok);
    return true;
}

}  // namespace installer
