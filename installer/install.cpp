#include "installer/install.h"

#include <algorithm>
#include <cstring>

#include "installer/dialogids.h"
#include "installer/limits.h"
#include "installer/messages.h"
#include "installer/paths.h"
#include "installer/registry.h"
#include "installer/version.h"

namespace installer {

namespace {

constexpr const char kLicenseName[] = "license.txt";
constexpr const char kGreetingName[] = "greet.txt";

std::string withSlash(const std::string& folder) {
    return !folder.empty() && folder.back() == '\\' ? folder : folder + "\\";
}

// The longest name that will be placed in the installation folder.
size_t longestName(const std::vector<std::string>& files) {
    size_t longest = std::max(sizeof kUninstallListName, sizeof kBackupName) - 1;
    // A file of the user's may have to be kept beside one of ours.
    for (const std::string& name : files) longest = std::max(longest, name.size() + strlen(kKeptSuffix));
    return longest;
}

bool startsWith(const std::string& text, const char* prefix) { return text.compare(0, strlen(prefix), prefix) == 0; }

bool agreed(Context& context, const std::string& source) {
    std::optional<std::string> license = context.platform.readFile(source + kLicenseName, Limits::textFileBytes);
    if (!license) {
        context.showError(text::kLicenseMissing);
        return false;
    }
    if (license->empty()) return true;
    int answer = context.platform.agreementDialog(*license);
    if (answer != IDC_AGREE && answer != kIdOk && answer != kIdCancel) {
        context.showError(text::kDialogFailed, "License Agreement");
        return false;
    }
    return answer == IDC_AGREE;
}

// Files that go to the Windows folder, outside the folder removal deletes.
bool goesToWindowsFolder(Platform& platform, const std::string& from, const std::string& name) {
    return equalNoCase(from, platform.installerPath()) || equalNoCase(name, kRemovalProgram);
}

// What an earlier installation into the folder listed, inside the folder
// (and its links): the files that are ours to overwrite, and the lines the
// new list carries on.
struct EarlierList {
    std::vector<std::string> lines;
    std::vector<std::string> files;

    bool holds(const std::string& path) const {
        for (const std::string& file : files)
            if (equalNoCase(file, path)) return true;
        return false;
    }
};

EarlierList readEarlierList(Platform& platform, const std::string& folder) {
    EarlierList earlier;
    std::optional<std::string> text = platform.readFile(folder + kUninstallListName, Limits::textFileBytes);
    if (!text) return earlier;
    for (const std::string& line : splitLines(*text, SIZE_MAX)) {
        if (line.empty()) continue;
        if (startsWith(line, kLinkLine)) {
            earlier.lines.push_back(line);
            continue;
        }
        bool kept = startsWith(line, kKeptLine);
        std::string path = platform.fullPath(kept ? line.substr(strlen(kKeptLine)) : line);
        // Lines that lead out of the folder are not carried into a new list.
        if (!isInside(path, folder)) continue;
        if (equalNoCase(fileName(path), kBackupName) || equalNoCase(fileName(path), kUninstallListName)) continue;
        earlier.lines.push_back(kept ? kKeptLine + path : path);
        if (!kept) earlier.files.push_back(path);
    }
    return earlier;
}

bool listed(const std::string& list, const std::string& line) {
    for (const std::string& l : splitLines(list, SIZE_MAX))
        if (equalNoCase(l, line)) return true;
    return false;
}

// The files of the list that would overwrite one that is not ours: each is
// asked about; Yes keeps the user's beside, No stops before anything changed.
bool askAboutForeignFiles(Context& context, const std::vector<std::string>& files, const std::string& source,
                          const std::string& folder, const EarlierList& earlier, std::vector<std::string>& toKeep) {
    Platform& platform = context.platform;
    for (const std::string& name : files) {
        const std::string from = source + name, to = folder + name;
        if (equalNoCase(extension(name), "reg") || equalNoCase(name, kGreetingName)) continue;
        if (goesToWindowsFolder(platform, from, name) || platform.isFolder(from)) continue;
        if (!platform.exists(to) || platform.isFolder(to) || earlier.holds(platform.fullPath(to))) continue;
        std::string keptName = name + kKeptSuffix;
        std::string question = formatMessage(text::kOverwriteQuestion, name, keptName);
        if (platform.messageBox(question, context.data.productName, Box::YesNoQuestion) != kIdYes) return false;
        if (platform.exists(to + kKeptSuffix)) {
            context.showError(text::kBackupNotMade, name, keptName);
            return false;
        }
        toKeep.push_back(to);
    }
    return true;
}

bool copyPhase(Context& context, const std::vector<std::string>& files, const std::string& source,
               const std::string& folder) {
    Platform& platform = context.platform;
    InstallState state;
    const std::string listPath = folder + kUninstallListName;
    // An earlier installation into this folder keeps its entries listed,
    // also when this one stops half-way; appending only tests the file.
    EarlierList earlier = readEarlierList(platform, folder);
    std::vector<std::string> toKeep;
    if (!askAboutForeignFiles(context, files, source, folder, earlier, toKeep)) return false;
    if (!platform.appendFile(listPath, "")) {
        context.showError(text::kUninstallListNotWritten, listPath);
        return false;
    }
    platform.setCurrentFolder(withoutTrailingSlash(folder));
    std::string list;
    bool copyFailed = false;
    for (const std::string& path : toKeep) {
        if (!platform.moveFile(path, path + kKeptSuffix)) {
            context.showError(text::kBackupNotMade, fileName(path), fileName(path) + kKeptSuffix);
            copyFailed = true;
            break;
        }
        list += kKeptLine + path + "\n";
    }
    for (size_t i = 0; i < files.size() && !copyFailed; ++i) {
        const std::string& name = files[i];
        const std::string from = source + name, to = folder + name;
        if (equalNoCase(extension(name), "reg")) {
            if (!applyRegistryFile(context, from, &to)) state.stepFailed = true;
            list += to + "\n";
            continue;
        }
        if (goesToWindowsFolder(platform, from, name)) {
            std::string copy = withSlash(platform.windowsFolder()) + name;
            if (!fitsPath(copy) || !copyEntry(context, state, from, copy)) {
                if (!state.reported) context.showError(text::kErrorMoving, name);
                copyFailed = true;
                break;
            }
            continue;
        }
        if (equalNoCase(name, kGreetingName)) continue;
        // A name with folders (x86\Pixmoor.dll) gets them in the installation
        // folder; removal takes them away again once they are empty.
        if (name.find('\\') != std::string::npos && fitsPath(to)) createFolderPath(platform, parentFolder(to));
        if (!fitsPath(from) || !copyEntry(context, state, from, to)) {
            if (!state.reported) context.showError(text::kErrorMoving, name);
            copyFailed = true;
            break;
        }
        list += to + "\n";
        std::vector<std::string> links;
        std::string ext = extension(name);
        if (equalNoCase(ext, "dll") || equalNoCase(ext, "cpl")) {
            if (!registerServer(context, to)) state.stepFailed = true;
        } else if (equalNoCase(ext, "exe")) {
            if (hasSelfRegister(platform, to) && !runWithSwitch(platform, to, "/register"))
                state.registrationFailed = true;
            links = createShortcuts(context, context.data.productName, to, i == 0);
        } else if (getsShortcuts(name)) {
            links = createShortcuts(context, context.data.productName, to, i == 0);
        }
        for (const std::string& link : links) list += kLinkLine + link + "\n";
    }
    // Once, whatever follows (a failure, a restart): handlers may have
    // changed, and Explorer keeps what it cached until it is told.
    platform.notifyAssociationsChanged();
    for (const std::string& line : earlier.lines)
        if (!listed(list, line)) list += line + "\n";
    list += folder + kBackupName + "\n" + listPath + "\n";
    if (!platform.writeFile(listPath, list)) {
        context.showError(text::kUninstallListNotWritten, listPath);
        return false;
    }
    if (copyFailed || state.registrationFailed) return false;
    if (state.restartNeeded) {
        if (platform.messageBox(text::kRestartQuestion, context.data.productName, Box::YesNoQuestion) == kIdYes)
            platform.restartWindows();
        return !state.stepFailed;
    }
    if (state.stepFailed) return false;
    context.inform(text::kInstalled, context.data.productName);
    return true;
}

}  // namespace

bool runInstall(Context& context, const std::vector<std::string>& files) {
    Platform& platform = context.platform;
    const InstallData& data = context.data;
    const std::string source = withSlash(platform.currentFolder());

    OsVersion os = platform.osVersion();
    int running = os.major * 100 + os.minor;
    if (!versionAccepted(os.platform, running, data.minWin9xVersion, data.minNtVersion)) {
        int required = os.platform == 1 ? data.minWin9xVersion : data.minNtVersion;
        context.showError(text::kWindowsRequired, windowsVersionName(os.platform, required));
        return false;
    }

    // Only a user who may write the maker's machine-wide key may install;
    // the key stays.
    if (!openRegistryPath(platform, "HKEY_LOCAL_MACHINE\\Software\\" + data.companyName)) {
        context.showError(text::kNotAuthorized);
        return false;
    }

    if (std::optional<std::string> greeting = platform.readFile(kGreetingName, Limits::greetingBytes)) {
        if (platform.messageBox(*greeting, data.companyName, Box::OkCancel) != kIdOk) return false;
    }

    if (!agreed(context, source)) return false;

    std::string windows = platform.windowsFolder();
    std::string chosen = windows.substr(0, windows.find_last_of('\\') + 1) + "Program Files";
    int answer = platform.folderDialog(chosen);
    if (answer == kIdCancel) return true;
    if (answer != kIdOk) {
        context.showError(text::kDialogFailed, "Installation Folder");
        return false;
    }

    std::string folder = withoutTrailingSlash(chosen) + "\\" + data.companyName + "\\" + data.productName;
    // A folder relative to wherever the installer happens to run is no place
    // to install to, nor one removal could find again.
    if (!isFullPath(folder)) {
        context.showError(text::kFolderNotCreated, folder);
        return false;
    }
    if (folder.size() + 1 + longestName(files) >= Limits::pathChars) {
        context.showError(text::kFolderTooLong, folder);
        return false;
    }
    if (!createFolderPath(platform, folder)) {
        context.showError(text::kFolderNotCreated, folder);
        return false;
    }
    // The folder as the system means it (long names, its own case), so that
    // the list and the removal compare like with like.
    folder = withoutTrailingSlash(platform.fullPath(folder));
    return copyPhase(context, files, source, folder + "\\");
}

bool copyEntry(Context& context, InstallState& state, const std::string& from, const std::string& to) {
    Platform& platform = context.platform;
    if (platform.isFolder(from)) {
        if (!platform.isFolder(to) && !platform.createFolder(to)) return false;
        bool ok = true;
        for (const std::string& name : platform.listFolder(from)) {
            if (name.empty() || name[0] == '.') continue;
            std::string childFrom = from + "\\" + name, childTo = to + "\\" + name;
            if (!fitsPath(childFrom) || !fitsPath(childTo) || !copyEntry(context, state, childFrom, childTo))
                ok = false;
        }
        return ok;
    }
    if (platform.copyFile(from, to)) return true;
    std::optional<uint64_t> have = platform.fileVersion(to), offered = platform.fileVersion(from);
    if (have && offered && *have >= *offered) return false;
    if (!replaceAtRestart(context, state, from, to)) return false;
    state.restartNeeded = true;
    return true;
}

bool replaceAtRestart(Context& context, InstallState& state, const std::string& from, const std::string& to) {
    Platform& platform = context.platform;
    if (to.empty()) return false;
    std::string temporary = to.substr(0, to.size() - 1) + "_";
    if (!platform.copyFile(from, temporary)) return false;
    // One delayed move that replaces the file: either it is scheduled, or
    // nothing is and the old file stays.
    if (platform.moveAtRestart(temporary, to)) return true;
    platform.deleteFile(temporary);
    context.showError(text::kNotReplaced, to);
    state.reported = true;
    return false;
}

bool registerServer(Context& context, const std::string& library) {
    ExportCall call = context.platform.callExport(library, "DllRegisterServer");
    if (call.loaded && (!call.hasExport || call.result == 0)) return true;
    // A failing export tells why in its HRESULT; a failed load in the last error.
    unsigned long code = call.loaded ? static_cast<unsigned long>(call.result) : call.lastError;
    context.showError(text::kUnableToSetup, fileName(library), context.platform.systemMessage(code));
    return false;
}

bool hasSelfRegister(Platform& platform, const std::string& program) {
    return platform.hasVersionString(program, "AppSelfRegister");
}

bool runWithSwitch(Platform& platform, const std::string& program, const char* commandSwitch) {
    return platform.runAndWait("\"" + program + "\" " + commandSwitch, Limits::selfRegisterMillis);
}

bool createFolderPath(Platform& platform, const std::string& path) {
    if (path.empty()) return false;
    if (path.size() == 2 && path[1] == ':') return platform.isFolder(path + "\\");
    if (platform.isFolder(path)) return true;
    std::string parent = parentFolder(path);
    if (parent.empty()) return platform.createFolder(path);
    return createFolderPath(platform, parent) && platform.createFolder(path);
}

std::optional<std::string> menuFolder(Platform& platform, const std::string& product) {
    std::optional<std::string> programs = platform.specialFolder(SpecialFolder::CommonPrograms);
    if (!programs) programs = platform.specialFolder(SpecialFolder::Programs);
    if (!programs) return std::nullopt;
    return withSlash(*programs) + product;
}

std::string shortcutPath(const std::string& folder, const std::string& target) {
    return withSlash(folder) + cutAtLastDot(fileName(target)) + ".lnk";
}

bool getsShortcuts(const std::string& path) {
    std::string ext = extension(path);
    return equalNoCase(ext, "exe") || equalNoCase(ext, "bat") || equalNoCase(fileName(path), "help.html");
}

std::vector<std::string> createShortcuts(Context& context, const std::string& product, const std::string& target,
                                         bool first) {
    Platform& platform = context.platform;
    std::vector<std::string> made;
    std::string description = product;
    if (!equalNoCase(extension(target), "exe")) description += " " + cutAtLastDot(fileName(target));
    if (description.size() > Limits::descriptionChars - 1) description.resize(Limits::descriptionChars - 1);
    // A link of the user's that stands where ours would go is left alone.
    auto make = [&](const std::string& link, const std::string& text) {
        if (!fitsPath(link) || platform.exists(link)) return;
        if (platform.createShellLink(target, link, text)) made.push_back(platform.fullPath(link));
    };
    if (std::optional<std::string> menu = menuFolder(platform, product)) {
        if (first) platform.createFolder(*menu);
        make(shortcutPath(*menu, target), description);
    }
    if (!first) return made;
    if (std::optional<std::string> desktop = platform.specialFolder(SpecialFolder::Desktop))
        make(shortcutPath(*desktop, target), product);
    return made;
}

}  // namespace installer
