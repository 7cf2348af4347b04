#include "installer/install.h"

#include <algorithm>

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
    for (const std::string& name : files) longest = std::max(longest, name.size());
    return longest;
}

bool containsLine(const std::string& list, const std::string& line) {
    for (const std::string& listed : splitLines(list, SIZE_MAX))
        if (equalNoCase(listed, line)) return true;
    return false;
}

bool agreed(Context& context, const std::string& source) {
    std::optional<std::string> license = context.platform.readFile(source + kLicenseName, Limits::textFileBytes);
    if (!license) {
        context.showError(text::kLicenseMissing);
        return false;
    }
    if (license->empty()) return true;
    return context.platform.agreementDialog(*license) == IDC_AGREE;
}

bool copyPhase(Context& context, const std::vector<std::string>& files, const std::string& source,
               const std::string& folder) {
    Platform& platform = context.platform;
    InstallState state;
    const std::string listPath = folder + kUninstallListName;
    // An earlier installation into this folder keeps its entries listed,
    // also when this one stops half-way; appending only tests the file.
    std::optional<std::string> previous = platform.readFile(listPath, Limits::textFileBytes);
    if (!platform.appendFile(listPath, "")) {
        context.showError(text::kUninstallListNotWritten, listPath);
        return false;
    }
    platform.setCurrentFolder(withoutTrailingSlash(folder));
    const std::string own = platform.installerPath();
    std::string list;
    bool copyFailed = false;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& name = files[i];
        const std::string from = source + name, to = folder + name;
        if (equalNoCase(extension(name), "reg")) {
            if (!applyRegistryFile(context, from, &to)) state.stepFailed = true;
            list += to + "\n";
            continue;
        }
        if (equalNoCase(from, own)) {
            // Removal runs from this copy, outside the folder it removes.
            std::string copy = withSlash(platform.windowsFolder()) + name;
            if (!fitsPath(copy) || !copyEntry(context, state, from, copy)) {
                context.showError(text::kErrorMoving, name);
                copyFailed = true;
                break;
            }
            continue;
        }
        if (equalNoCase(name, kGreetingName)) continue;
        if (!fitsPath(from) || !copyEntry(context, state, from, to)) {
            context.showError(text::kErrorMoving, name);
            copyFailed = true;
            break;
        }
        std::string ext = extension(name);
        if (equalNoCase(ext, "dll") || equalNoCase(ext, "cpl")) {
            if (!registerServer(context, to)) state.stepFailed = true;
        } else if (equalNoCase(ext, "exe")) {
            if (hasSelfRegister(platform, to) && !runWithSwitch(platform, to, "/register"))
                state.registrationFailed = true;
            createShortcuts(context, context.data.productName, to, i == 0);
        } else if (getsShortcuts(name)) {
            createShortcuts(context, context.data.productName, to, i == 0);
        }
        list += to + "\n";
    }
    if (previous) {
        for (const std::string& line : splitLines(*previous, SIZE_MAX)) {
            if (line.empty() || equalNoCase(line, folder + kBackupName) || equalNoCase(line, listPath)) continue;
            if (!containsLine(list, line)) list += line + "\n";
        }
    }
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
    platform.notifyAssociationsChanged();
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
    if (platform.folderDialog(chosen) != kIdOk) return true;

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
    if (!replaceAtRestart(context, from, to)) return false;
    state.restartNeeded = true;
    return true;
}

bool appendWininit(Platform& platform, const std::string& line) {
    std::string ini = withSlash(platform.windowsFolder()) + "WININIT.INI";
    std::optional<std::string> existing = platform.readFile(ini, 1);
    std::string text = !existing || existing->empty() ? "[rename]\n" : "";
    return platform.appendFile(ini, text + line + "\n");
}

bool replaceAtRestart(Context& context, const std::string& from, const std::string& to) {
    Platform& platform = context.platform;
    if (to.empty()) return false;
    std::string temporary = to.substr(0, to.size() - 1) + "_";
    if (!platform.copyFile(from, temporary)) return false;
    if (platform.moveAtRestart(to, "") && platform.moveAtRestart(temporary, to)) return true;
    return appendWininit(platform, platform.shortPath(to) + "=" + platform.shortPath(temporary));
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

void createShortcuts(Context& context, const std::string& product, const std::string& target, bool first) {
    Platform& platform = context.platform;
    std::string description = product;
    if (!equalNoCase(extension(target), "exe")) description += " " + cutAtLastDot(fileName(target));
    if (description.size() > Limits::descriptionChars - 1) description.resize(Limits::descriptionChars - 1);
    if (std::optional<std::string> menu = menuFolder(platform, product)) {
        if (first) platform.createFolder(*menu);
        std::string link = shortcutPath(*menu, target);
        if (fitsPath(link)) platform.createShellLink(target, link, description);
    }
    if (!first) return;
    if (std::optional<std::string> desktop = platform.specialFolder(SpecialFolder::Desktop)) {
        std::string link = shortcutPath(*desktop, target);
        if (fitsPath(link)) platform.createShellLink(target, link, product);
    }
}

}  // namespace installer
