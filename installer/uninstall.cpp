#include "installer/uninstall.h"

#include <algorithm>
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
    std::vector<std::string> files;    // full paths inside the folder, in list order
    std::vector<std::string> folders;  // folders it created
    std::vector<std::string> links;
    std::vector<std::string> kept;     // files whose earlier owner's copy waits beside them
    bool withLinks = false;            // a list that records its links (older ones do not)
    bool stepByStep = false;           // written as the steps went, its folders listed
    bool namesItself = false;
    std::string firstProgram;

    bool empty() const { return files.empty() && folders.empty() && links.empty() && kept.empty(); }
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
    const std::string self = folder + "\\" + kUninstallListName;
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
        bool keptLine = startsWith(line, kKeptLine), folderLine = startsWith(line, kFolderLine);
        std::string path = platform.fullPath(keptLine     ? line.substr(strlen(kKeptLine))
                                             : folderLine ? line.substr(strlen(kFolderLine))
                                                          : line);
        if (!isInside(path, folder)) {
            result.skipped.push_back(line);
            continue;
        }
        if (keptLine) {
            listed.kept.push_back(path);
        } else if (folderLine) {
            listed.folders.push_back(path);
        } else if (equalNoCase(path, self)) {
            // A list that begins with itself was written step by step, links included.
            if (i == 0) listed.withLinks = listed.stepByStep = true;
            listed.namesItself = true;
        } else {
            if (i == 0 && equalNoCase(extension(path), "exe")) listed.firstProgram = path;
            listed.files.push_back(path);
        }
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

// The user's file that was there before comes back where it was.
void putBack(Platform& platform, const std::string& path, UninstallResult& result) {
    std::string copy = path + kKeptSuffix;
    if (!platform.exists(copy) || platform.isLink(copy)) return;
    if (!platform.exists(path) && platform.moveFile(copy, path)) return;
    // Ours is deleted at the restart: the user's follows it there.
    if (platform.moveAtRestart(copy, path)) result.restartNeeded = true;
    else result.staying.push_back(copy);
}

size_t depth(const std::string& path) { return size_t(std::count(path.begin(), path.end(), '\\')); }

// A folder the installation made goes when nothing is left in it; one that
// holds what is not ours stays and is named. A link in its place is the
// user's doing: the link goes, what it leads to stays.
void removeFolderIfEmpty(Platform& platform, const std::string& path, UninstallResult& result) {
    if (!platform.exists(path)) return;
    bool link = platform.isLink(path);
    if ((link || platform.listFolder(path).empty()) && platform.removeFolder(path)) return;
    if (!link && result.restartNeeded) return;  // what is left goes at the restart
    result.folders.push_back(path);
}

// The installed-programs entry an installation of the product makes.
bool entryExists(Context& context) {
    return context.platform.openKey(Root::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
                                                            context.data.productName) == reg::kOk;
}

// The folders that files of a list written before folders were listed lie
// in below the installation folder (x86\ of a list that names
// x86\Pixmoor.dll), deepest first, when nothing else is left in them.
void removeEmptiedFolders(Platform& platform, const std::string& folder, const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        for (std::string at = parentFolder(file); isInside(at, folder); at = parentFolder(at))
            if (platform.isLink(at) || !platform.removeFolder(at)) break;
    }
}

}  // namespace

UninstallResult runUninstall(Context& context, const std::string& folder, const std::vector<std::string>& lines) {
    Platform& platform = context.platform;
    UninstallResult result;
    Listed listed = sortLines(context, folder, lines, result);
    const std::string listPath = folder + "\\" + kUninstallListName;
    // A list that names nothing cannot undo an installation that is there.
    if (listed.empty() && entryExists(context)) {
        context.showError(text::kNothingListed, listPath, context.data.productName);
        result.ok = false;
        return result;
    }
    std::string backup;
    // The keys the restore may touch: those install.reg names, and the product's own.
    std::vector<KeyPath> keys{{Root::LocalMachine, "Software\\" + context.data.companyName + "\\" +
                                                       context.data.productName}};
    for (const std::string& path : listed.files) {
        std::string name = fileName(path), ext = extension(path);
        // Nothing behind a link is ours to touch, however the list names it.
        if (linkOnTheWay(platform, folder, parentFolder(path))) {
            result.skipped.push_back(path);
            continue;
        }
        if (platform.isLink(path)) {
            deleteEntry(platform, path, result);
        } else if (platform.isFolder(path)) {
            // An older list names a folder entry as a whole: only what is
            // left empty goes.
            listed.folders.push_back(path);
        } else if (equalNoCase(name, "install.reg")) {
            if (std::optional<std::string> copy = platform.readFile(path, Limits::textFileBytes))
                for (const KeyPath& key : keysOfFile(*copy)) keys.push_back(key);
            if (!deleteRegistryKeys(context, path, parentFolder(path) + "\\" + kBackupName)) result.ok = false;
            deleteEntry(platform, path, result);
        } else if (equalNoCase(name, kBackupName)) {
            backup = path;
        } else if (equalNoCase(ext, "dll") || equalNoCase(ext, "cpl")) {
            // A library already gone has nothing left to call.
            if (platform.exists(path) && !unregisterServer(context, path)) result.ok = false;
            deleteEntry(platform, path, result);
        } else if (equalNoCase(ext, "exe")) {
            std::string why;
            if (hasSelfRegister(platform, path) && !runWithSwitch(platform, path, "/unregister", &why)) {
                context.showError(text::kUnableToRemove, name, why);
                result.ok = false;
            }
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
    if (!backup.empty() && platform.exists(backup) && !platform.isLink(backup)) {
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
    forgetFolder(context, folder);
    // The list goes last: until then a removal stopped half-way can run again.
    if (listed.namesItself) deleteEntry(platform, listPath, result);
    for (const std::string& path : listed.kept) putBack(platform, path, result);
    std::stable_sort(listed.folders.begin(), listed.folders.end(),
                     [](const std::string& a, const std::string& b) { return depth(a) > depth(b); });
    for (const std::string& path : listed.folders) {
        if (linkOnTheWay(platform, folder, parentFolder(path))) result.skipped.push_back(path);
        else removeFolderIfEmpty(platform, path, result);
    }
    if (!listed.stepByStep) removeEmptiedFolders(platform, folder, listed.files);
    // Handlers are gone and associations put back: Explorer is to drop what
    // it cached, also when something stays until the restart.
    platform.notifyAssociationsChanged();
    // Emptied at the restart, the folder can go then too.
    if (platform.exists(folder) && !platform.removeFolder(folder)) {
        if (result.restartNeeded) platform.moveAtRestart(folder, "");
        else result.folders.push_back(folder);
    }
    return result;
}

std::string closingText(const UninstallResult& result, const std::string& done) {
    auto joined = [](const std::vector<std::string>& lines) {
        std::string out;
        for (const std::string& line : lines) out += (out.empty() ? "" : "\n") + line;
        return out;
    };
    std::string text = done;
    if (!result.skipped.empty()) text = formatMessage(text::kSkippedLines, text, joined(result.skipped));
    if (!result.folders.empty()) text = formatMessage(text::kFoldersStay, text, joined(result.folders));
    return text;
}

bool unregisterServer(Context& context, const std::string& library) {
    return callServerExport(context, library, "DllUnregisterServer", text::kUnableToRemove);
}

void deleteEntry(Platform& platform, const std::string& path, UninstallResult& result) {
    if (!platform.exists(path)) return;
    if (platform.isLink(path)) {
        if (!(platform.isFolder(path) ? platform.removeFolder(path) : platform.deleteFile(path)))
            result.staying.push_back(path);
        return;
    }
    if (platform.deleteFile(path)) return;
    if (platform.moveAtRestart(path, "")) result.restartNeeded = true;
    else result.staying.push_back(path);
}

}  // namespace installer
