#include "installer/uninstall.h"

#include <cstring>

#include "installer/install.h"
#include "installer/limits.h"
#include "installer/messages.h"
#include "installer/paths.h"
#include "installer/registry.h"

namespace installer {

namespace {

constexpr const char kNotRestoredName[] = "restore-not-applied.reg";

bool startsWith(const std::string& text, const char* prefix) { return text.compare(0, strlen(prefix), prefix) == 0; }

// The list's lines sorted into what the installation made; the rest is
// named, never followed.
struct Listed {
    std::vector<std::string> files;  // full paths inside the folder, in list order
    std::vector<std::string> links;
    std::vector<std::string> kept;   // files whose earlier owner's copy waits beside them
    bool withLinks = false;          // a list that records its links (older ones do not)
    std::string firstProgram;
};

// A link the installation may have made: a .lnk directly in the product's
// Start-menu folder or on the desktop.
bool isOurLinkPlace(Context& context, const std::string& path) {
    Platform& platform = context.platform;
    if (!equalNoCase(extension(path), "lnk")) return false;
    std::string folder = parentFolder(path);
    for (const std::optional<std::string>& place :
         {menuFolder(platform, context.data.productName), platform.specialFolder(SpecialFolder::Desktop)})
        if (place && equalNoCase(folder, withoutTrailingSlash(platform.fullPath(*place)))) return true;
    return false;
}

Listed sortLines(Context& context, const std::string& folder, const std::vector<std::string>& lines,
                 UninstallResult& result) {
    Platform& platform = context.platform;
    Listed listed;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty()) continue;
        if (startsWith(line, kLinkLine)) {
            listed.withLinks = true;
            std::string link = platform.fullPath(line.substr(strlen(kLinkLine)));
            if (isOurLinkPlace(context, link)) listed.links.push_back(link);
            else result.skipped.push_back(line);
            continue;
        }
        bool keptLine = startsWith(line, kKeptLine);
        std::string path = platform.fullPath(keptLine ? line.substr(strlen(kKeptLine)) : line);
        if (!isInside(path, folder)) {
            result.skipped.push_back(line);
            continue;
        }
        if (keptLine) {
            listed.kept.push_back(path);
            continue;
        }
        if (i == 0 && equalNoCase(extension(path), "exe")) listed.firstProgram = path;
        listed.files.push_back(path);
    }
    return listed;
}

// Links of a list that does not record them: those the installation makes
// for the listed files.
void removeComputedLinks(Context& context, const Listed& listed) {
    Platform& platform = context.platform;
    if (std::optional<std::string> menu = menuFolder(platform, context.data.productName)) {
        for (const std::string& file : listed.files) {
            if (!getsShortcuts(file)) continue;
            std::string link = shortcutPath(*menu, file);
            if (platform.exists(link)) platform.deleteFile(link);
        }
    }
    if (listed.firstProgram.empty()) return;
    if (std::optional<std::string> desktop = platform.specialFolder(SpecialFolder::Desktop)) {
        std::string link = shortcutPath(*desktop, listed.firstProgram);
        if (platform.exists(link)) platform.deleteFile(link);
    }
}

// Deletes what a folder holds, then the folder; true when all of it went.
bool deleteTree(Platform& platform, const std::string& path, UninstallResult& result) {
    for (const std::string& name : platform.listFolder(path)) {
        if (name.empty() || name[0] == '.') continue;
        deleteEntry(platform, path + "\\" + name, result);
    }
    return platform.removeFolder(path);
}

// The user's file that was there before comes back where it was.
void putBack(Platform& platform, const std::string& path, UninstallResult& result) {
    std::string copy = path + kKeptSuffix;
    if (!platform.exists(copy)) return;
    if (!platform.exists(path) && platform.moveFile(copy, path)) return;
    // Ours is deleted at the restart: the user's follows it there.
    if (platform.moveAtRestart(copy, path)) result.restartNeeded = true;
    else result.staying.push_back(copy);
}

// The folders that files of the list lie in below the installation folder
// (x86\ of a list that names x86\Pixmoor.dll), deepest first, when nothing
// else is left in them.
void removeEmptiedFolders(Platform& platform, const std::string& folder, const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        for (std::string at = parentFolder(file); isInside(at, folder); at = parentFolder(at))
            if (!platform.removeFolder(at)) break;
    }
}

}  // namespace

UninstallResult runUninstall(Context& context, const std::string& folder, const std::vector<std::string>& lines) {
    Platform& platform = context.platform;
    UninstallResult result;
    Listed listed = sortLines(context, folder, lines, result);
    std::string backup;
    // The keys the restore may touch: those install.reg names, and the product's own.
    std::vector<KeyPath> keys{{Root::LocalMachine, "Software\\" + context.data.companyName + "\\" +
                                                       context.data.productName}};
    for (const std::string& path : listed.files) {
        std::string name = fileName(path), ext = extension(path);
        if (equalNoCase(name, "install.reg")) {
            if (std::optional<std::string> copy = platform.readFile(path, Limits::textFileBytes))
                for (const KeyPath& key : keysOfFile(*copy)) keys.push_back(key);
            if (!deleteRegistryKeys(context, path, parentFolder(path) + "\\" + kBackupName)) result.ok = false;
            deleteEntry(platform, path, result);
        } else if (equalNoCase(name, kBackupName)) {
            backup = path;
        } else if (equalNoCase(ext, "dll") || equalNoCase(ext, "cpl")) {
            unregisterServer(platform, path);
            deleteEntry(platform, path, result);
        } else if (equalNoCase(ext, "exe")) {
            if (hasSelfRegister(platform, path)) runWithSwitch(platform, path, "/unregister");
            deleteEntry(platform, path, result);
        } else {
            deleteEntry(platform, path, result);
        }
    }
    if (listed.withLinks) {
        for (const std::string& link : listed.links)
            if (platform.exists(link)) platform.deleteFile(link);
    } else {
        removeComputedLinks(context, listed);
    }
    if (std::optional<std::string> menu = menuFolder(platform, context.data.productName)) platform.removeFolder(*menu);
    if (!backup.empty() && platform.exists(backup)) {
        // Overwritten values come back last, after the keys are gone.
        if (restoreRegistryFile(context, backup, keys, result.skipped)) {
            deleteEntry(platform, backup, result);
        } else {
            std::string kept = parentFolder(backup) + "\\" + kNotRestoredName;
            if (platform.exists(kept)) platform.deleteFile(kept);
            if (!platform.moveFile(backup, kept)) kept = backup;
            context.showError(text::kNotRestored, kept);
            result.ok = false;
        }
    }
    for (const std::string& path : listed.kept) putBack(platform, path, result);
    removeEmptiedFolders(platform, folder, listed.files);
    // Handlers are gone and associations put back: Explorer is to drop what
    // it cached, also when something stays until the restart.
    platform.notifyAssociationsChanged();
    // Emptied at the restart, the folder can go then too.
    if (!platform.removeFolder(folder) && result.restartNeeded) platform.moveAtRestart(folder, "");
    return result;
}

void unregisterServer(Platform& platform, const std::string& library) {
    platform.callExport(library, "DllUnregisterServer");
}

void deleteEntry(Platform& platform, const std::string& path, UninstallResult& result) {
    if (!platform.exists(path)) return;
    bool deleted = platform.isFolder(path) ? deleteTree(platform, path, result) : platform.deleteFile(path);
    if (deleted) return;
    if (platform.moveAtRestart(path, "")) result.restartNeeded = true;
    else result.staying.push_back(path);
}

}  // namespace installer
