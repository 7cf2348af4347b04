#include "installer/uninstall.h"

#include "installer/install.h"
#include "installer/paths.h"
#include "installer/registry.h"

namespace installer {

UninstallResult runUninstall(Context& context, const std::string& folder, const std::vector<std::string>& lines) {
    Platform& platform = context.platform;
    UninstallResult result;
    std::vector<std::string> listed;
    for (const std::string& line : lines)
        if (isInside(line, folder)) listed.push_back(line);
    std::string firstProgram =
        !lines.empty() && isInside(lines[0], folder) && equalNoCase(extension(lines[0]), "exe") ? lines[0] : "";
    std::string backup;
    for (const std::string& path : listed) {
        std::string name = fileName(path), ext = extension(path);
        if (equalNoCase(name, "install.reg")) {
            if (!deleteRegistryKeys(context, path, parentFolder(path) + "\\" + kBackupName)) result.ok = false;
            deleteEntry(platform, path, result.restartNeeded);
        } else if (equalNoCase(name, kBackupName)) {
            backup = path;
        } else if (equalNoCase(ext, "dll") || equalNoCase(ext, "cpl")) {
            unregisterServer(platform, path);
            deleteEntry(platform, path, result.restartNeeded);
        } else if (equalNoCase(ext, "exe")) {
            if (hasSelfRegister(platform, path)) runWithSwitch(platform, path, "/unregister");
            deleteEntry(platform, path, result.restartNeeded);
        } else {
            deleteEntry(platform, path, result.restartNeeded);
        }
    }
    removeShortcuts(context, context.data.productName, firstProgram, listed);
    if (!backup.empty()) {
        // Overwritten values come back last, after the keys are gone.
        if (platform.exists(backup) && !applyRegistryFile(context, backup, nullptr)) result.ok = false;
        deleteEntry(platform, backup, result.restartNeeded);
    }
    // Emptied at the restart, the folder can go then too.
    if (!platform.removeFolder(folder) && result.restartNeeded) deleteAtRestart(platform, folder);
    return result;
}

void unregisterServer(Platform& platform, const std::string& library) {
    platform.callExport(library, "DllUnregisterServer");
}

namespace {

// Deletes what a folder holds, then the folder; true when all of it went.
bool deleteTree(Platform& platform, const std::string& path, bool& restartNeeded) {
    for (const std::string& name : platform.listFolder(path)) {
        if (name.empty() || name[0] == '.') continue;
        deleteEntry(platform, path + "\\" + name, restartNeeded);
    }
    return platform.removeFolder(path);
}

}  // namespace

void deleteEntry(Platform& platform, const std::string& path, bool& restartNeeded) {
    if (!platform.exists(path)) return;
    bool deleted = platform.isFolder(path) ? deleteTree(platform, path, restartNeeded) : platform.deleteFile(path);
    if (deleted) return;
    deleteAtRestart(platform, path);
    restartNeeded = true;
}

void deleteAtRestart(Platform& platform, const std::string& path) {
    if (platform.moveAtRestart(path, "")) return;
    appendWininit(platform, "NUL=" + platform.shortPath(path));
}

void removeShortcuts(Context& context, const std::string& product, const std::string& firstProgram,
                     const std::vector<std::string>& lines) {
    Platform& platform = context.platform;
    if (std::optional<std::string> menu = menuFolder(platform, product)) {
        for (const std::string& line : lines) {
            if (!getsShortcuts(line)) continue;
            std::string link = shortcutPath(*menu, line);
            if (platform.exists(link)) platform.deleteFile(link);
        }
        platform.removeFolder(*menu);
    }
    if (firstProgram.empty()) return;
    if (std::optional<std::string> desktop = platform.specialFolder(SpecialFolder::Desktop)) {
        std::string link = shortcutPath(*desktop, firstProgram);
        if (platform.exists(link)) platform.deleteFile(link);
    }
}

}  // namespace installer
