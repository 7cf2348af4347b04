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

// A text shorter than the prefix compares unequal, so no length check is needed first.
bool startsWith(const std::string& text, const char* prefix) { return text.compare(0, strlen(prefix), prefix) == 0; }

bool agreed(Context& context, const std::string& source) {
    std::optional<std::string> license = context.platform.readFile(source + kLicenseName, Limits::textFileBytes);
    if (!license) {
        context.showError(text::kLicenseMissing);
        return false;
    }
    // An empty licence asks for no consent, while a missing one stops the installation.
    if (license->empty()) return true;
    int answer = context.platform.agreementDialog(*license);
    // OK and Cancel are plain refusals and show no box; an answer outside these three means the
    // dialog itself failed.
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
// (and its links): the paths that are ours to overwrite, and the lines the
// new list carries on. A list is ours when it names itself; any other file
// of that name is the user's.
struct EarlierList {
    bool foreign = false;  // an uninstall.dat that no installation wrote
    // Paths under the kept prefix are in lines but not in files, so such a line alone does not
    // make a path ours to overwrite.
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
    const std::string self = folder + kUninstallListName;
    std::optional<std::string> text = platform.readFile(self, Limits::textFileBytes);
    if (!text) {
        earlier.foreign = platform.exists(self);
        return earlier;
    }
    bool namesItself = false;
    for (const std::string& line : splitLines(*text, SIZE_MAX)) {
        if (line.empty()) continue;
        if (startsWith(line, kLinkLine)) {
            earlier.lines.push_back(line);
            continue;
        }
        bool kept = startsWith(line, kKeptLine), created = startsWith(line, kFolderLine);
        std::string path = platform.fullPath(kept ? line.substr(strlen(kKeptLine))
                                             : created ? line.substr(strlen(kFolderLine))
                                                       : line);
        if (equalNoCase(path, self)) namesItself = true;
        // Lines that lead out of the folder are not carried into a new list.
        if (!isInside(path, folder)) continue;
        if (!kept && !created) earlier.files.push_back(path);
        if (equalNoCase(fileName(path), kBackupName) || equalNoCase(fileName(path), kUninstallListName)) continue;
        earlier.lines.push_back(kept ? kKeptLine + path : created ? kFolderLine + path : path);
    }
    if (!namesItself) return EarlierList{true, {}, {}};
    return earlier;
}

bool listed(const std::string& list, const std::string& line) {
    for (const std::string& l : splitLines(list, SIZE_MAX))
        if (equalNoCase(l, line)) return true;
    return false;
}

// One thing the copy phase does, planned before anything changes.
struct Step {
    enum Kind { File, Folder, Registry, WindowsFolder, Greeting } kind;
    std::string name;  // as the file list gives it, or below a folder entry
    std::string from, to;
    bool top = true;  // an entry of the file list itself
    size_t entry = 0;
};

struct Plan {
    std::vector<Step> steps;
    std::vector<std::string> notCopied;  // dot names and links inside folder entries
};

void planFolder(Platform& platform, Plan& plan, const Step& folderStep) {
    plan.steps.push_back(folderStep);
    for (const std::string& child : platform.listFolder(folderStep.from)) {
        Step step{Step::File, folderStep.name + "\\" + child, folderStep.from + "\\" + child,
                  folderStep.to + "\\" + child, false, folderStep.entry};
        // A link in the source is never followed: what it leads to is not the product's.
        if (child.empty() || child[0] == '.' || platform.isLink(step.from)) {
            plan.notCopied.push_back(step.name);
            continue;
        }
        if (platform.isFolder(step.from)) {
            step.kind = Step::Folder;
            planFolder(platform, plan, step);
        } else {
            plan.steps.push_back(step);
        }
    }
}

Plan makePlan(Platform& platform, const std::vector<std::string>& files, const std::string& source,
              const std::string& folder) {
    Plan plan;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& name = files[i];
        Step step{Step::File, name, source + name, folder + name, true, i};
        if (equalNoCase(extension(name), "reg")) step.kind = Step::Registry;
        else if (goesToWindowsFolder(platform, step.from, name)) step.kind = Step::WindowsFolder;
        else if (equalNoCase(name, kGreetingName)) step.kind = Step::Greeting;
        else if (platform.isFolder(step.from) && fitsPath(step.from)) step.kind = Step::Folder;
        if (step.kind == Step::Folder) planFolder(platform, plan, step);
        else plan.steps.push_back(step);
    }
    // Removal reads the installation data from the folder: it goes first,
    // so that an installation stopped at any later step can be removed.
    std::stable_partition(plan.steps.begin(), plan.steps.end(),
                          [](const Step& step) { return step.top && equalNoCase(step.name, kInstallDataName); });
    return plan;
}

// A file already in the folder that no installation of ours wrote: asked
// about; Yes keeps it beside, No stops before anything changed.
bool askToKeep(Context& context, const std::string& path, const std::string& shown, std::vector<std::string>& toKeep) {
    Platform& platform = context.platform;
    for (const std::string& kept : toKeep)
        if (equalNoCase(kept, path)) return true;
    std::string keptName = fileName(path) + kKeptSuffix;
    std::string question = formatMessage(text::kOverwriteQuestion, shown, keptName);
    if (platform.messageBox(question, context.data.productName, Box::YesNoQuestion) != kIdYes) return false;
    if (platform.exists(path + kKeptSuffix)) {
        context.showError(text::kBackupNotMade, shown, keptName);
        return false;
    }
    toKeep.push_back(path);
    return true;
}

// Everything the plan will write, checked before the first change: no way
// through a link, and every file of the user's asked about.
bool checkPlan(Context& context, const Plan& plan, const std::string& folder, const EarlierList& earlier,
               std::vector<std::string>& toKeep) {
    Platform& platform = context.platform;
    const std::string list = folder + kUninstallListName, backup = folder + kBackupName;
    auto foreign = [&](const std::string& path) {
        return platform.exists(path) && !platform.isFolder(path) && !earlier.holds(platform.fullPath(path));
    };
    for (const std::string& path : {list, backup}) {
        if (std::optional<std::string> link = linkOnTheWay(platform, folder, path)) {
            context.showError(text::kThroughLink, *link);
            return false;
        }
    }
    if (earlier.foreign && !askToKeep(context, list, kUninstallListName, toKeep)) return false;
    for (const Step& step : plan.steps) {
        if (step.kind == Step::WindowsFolder || step.kind == Step::Greeting) continue;
        if (std::optional<std::string> link = linkOnTheWay(platform, folder, step.to)) {
            context.showError(text::kThroughLink, *link);
            return false;
        }
        if (step.kind == Step::Folder) continue;
        if (foreign(step.to) && !askToKeep(context, step.to, step.name, toKeep)) return false;
        if (step.kind == Step::Registry && foreign(backup) && !askToKeep(context, backup, kBackupName, toKeep))
            return false;
    }
    return true;
}

// The uninstall list, written line by line as the steps are done, so that
// an installation stopped half-way, even killed, can be removed: it names
// itself first, each path before its step changes anything, each link once
// made, and itself again last once the installation is complete.
class UninstallList {
public:
    UninstallList(Context& context, std::string path) : context_(context), path_(std::move(path)) {}

    bool start(const std::vector<std::string>& earlierLines) {
        text_ = path_ + "\n";
        for (const std::string& line : earlierLines)
            if (!listed(text_, line)) text_ += line + "\n";
        return written(context_.platform.writeFile(path_, text_));
    }
    bool add(const std::string& line) {
        if (listed(text_, line)) return true;
        text_ += line + "\n";
        return written(context_.platform.appendFile(path_, line + "\n"));
    }
    bool finish(const std::string& backup) {
        if (!add(backup)) return false;
        text_ += path_ + "\n";
        return written(context_.platform.appendFile(path_, path_ + "\n"));
    }

private:
    bool written(bool ok) {
        if (!ok) context_.showError(text::kUninstallListNotWritten, path_);
        return ok;
    }

    Context& context_;
    std::string path_;
    std::string text_;
};

// The installer and the removal program in the Windows folder serve every
// product that uses them: a copy there that is as new or newer stays.
bool keepsWindowsCopy(Platform& platform, const std::string& from, const std::string& copy) {
    std::optional<uint64_t> have = platform.fileVersion(copy);
    if (!have) return false;
    std::optional<uint64_t> offered = platform.fileVersion(from);
    return !offered || *have >= *offered;
}

std::string joinedLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += (out.empty() ? "" : "\n") + line;
    return out;
}

// Creates the missing levels of path below folder, each listed first.
bool makeListedFolders(Context& context, UninstallList& list, const std::string& folder, const std::string& path) {
    Platform& platform = context.platform;
    if (!isInside(path, folder) || platform.isFolder(path)) return true;
    if (!makeListedFolders(context, list, folder, parentFolder(path))) return false;
    return list.add(kFolderLine + path) && platform.createFolder(path);
}

// Runs one step; false when the installation must stop (the error is shown).
bool runStep(Context& context, InstallState& state, UninstallList& list, const Step& step, const std::string& folder) {
    Platform& platform = context.platform;
    switch (step.kind) {
        case Step::Greeting:
            return true;
        case Step::Registry:
            if (!list.add(step.to) || !list.add(folder + kBackupName)) return false;
            if (!applyRegistryFile(context, step.from, &step.to)) state.stepFailed = true;
            return true;
        case Step::WindowsFolder: {
            std::string copy = withSlash(platform.windowsFolder()) + step.name;
            if (fitsPath(copy) && keepsWindowsCopy(platform, step.from, copy)) return true;
            if (!fitsPath(copy) || !copyEntry(context, state, step.from, copy)) {
                if (!state.reported) context.showError(text::kErrorMoving, step.name);
                return false;
            }
            return true;
        }
        case Step::Folder:
            if (platform.isFolder(step.to)) return true;  // the user's, or listed by an earlier installation
            if (!fitsPath(step.to) || !list.add(kFolderLine + step.to) || !platform.createFolder(step.to)) {
                if (!state.reported) context.showError(text::kErrorMoving, step.name);
                return false;
            }
            return true;
        case Step::File:
            break;
    }
    if (!fitsPath(step.from) || !fitsPath(step.to)) {
        context.showError(text::kErrorMoving, step.name);
        return false;
    }
    // A name with folders (x86\Pixmoor.dll) gets them in the installation
    // folder, each listed before it is made.
    if (step.top && step.name.find('\\') != std::string::npos && !makeListedFolders(context, list, folder, parentFolder(step.to))) {
        if (!state.reported) context.showError(text::kErrorMoving, step.name);
        return false;
    }
    if (!list.add(step.to)) return false;
    if (!copyEntry(context, state, step.from, step.to)) {
        if (!state.reported) context.showError(text::kErrorMoving, step.name);
        return false;
    }
    if (!step.top) return true;
    bool listFailed = false;
    auto record = [&](const std::string& link) { return list.add(kLinkLine + link) || (listFailed = true, false); };
    std::string ext = extension(step.name);
    bool first = step.entry == 0;
    if (equalNoCase(ext, "dll") || equalNoCase(ext, "cpl")) {
        if (!registerServer(context, step.to)) state.stepFailed = true;
    } else if (equalNoCase(ext, "exe")) {
        std::string why;
        if (hasSelfRegister(platform, step.to) && !runWithSwitch(platform, step.to, "/register", &why)) {
            context.showError(text::kUnableToSetup, step.name, why);
            state.registrationFailed = true;
        }
        createShortcuts(context, context.data.productName, step.to, first, record);
    } else if (getsShortcuts(step.name)) {
        createShortcuts(context, context.data.productName, step.to, first, record);
    }
    return !listFailed;
}

bool copyPhase(Context& context, const std::vector<std::string>& files, const std::string& source,
               const std::string& folder) {
    Platform& platform = context.platform;
    InstallState state;
    const std::string listPath = folder + kUninstallListName;
    // An earlier installation into this folder keeps its entries listed,
    // also when this one stops half-way.
    EarlierList earlier = readEarlierList(platform, folder);
    Plan plan = makePlan(platform, files, source, folder);
    std::vector<std::string> toKeep;
    if (!checkPlan(context, plan, folder, earlier, toKeep)) return false;

    UninstallList list(context, listPath);
    // A list of the user's is kept beside before ours takes its name.
    bool listKept = !toKeep.empty() && equalNoCase(toKeep.front(), listPath);
    if (listKept && !platform.moveFile(listPath, listPath + kKeptSuffix)) {
        context.showError(text::kBackupNotMade, kUninstallListName, std::string(kUninstallListName) + kKeptSuffix);
        return false;
    }
    if (!list.start(earlier.lines)) return false;
    if (listKept && !list.add(kKeptLine + listPath)) return false;
    platform.setCurrentFolder(withoutTrailingSlash(folder));
    bool stopped = false;
    for (size_t i = listKept ? 1 : 0; i < toKeep.size() && !stopped; ++i) {
        const std::string& path = toKeep[i];
        if (!list.add(kKeptLine + path)) {
            stopped = true;
        } else if (!platform.moveFile(path, path + kKeptSuffix)) {
            context.showError(text::kBackupNotMade, fileName(path), fileName(path) + kKeptSuffix);
            stopped = true;
        }
    }
    // The product counts as installed here once removal could find it.
    bool recorded = false;
    for (size_t i = 0; i < plan.steps.size() && !stopped; ++i) {
        const Step& step = plan.steps[i];
        if (!recorded && !(step.top && equalNoCase(step.name, kInstallDataName))) {
            recordFolder(context, folder);
            recorded = true;
        }
        if (!runStep(context, state, list, step, folder)) stopped = true;
    }
    // Once, whatever follows (a failure, a restart): handlers may have
    // changed, and Explorer keeps what it cached until it is told.
    platform.notifyAssociationsChanged();
    if (!recorded && !stopped) recordFolder(context, folder);
    if (!list.finish(folder + kBackupName)) return false;
    if (stopped || state.registrationFailed) return false;
    // What the folder entries held and was not copied is said in the last box.
    auto withNotCopied = [&](const std::string& text) {
        return plan.notCopied.empty() ? text : formatMessage(text::kNotCopied, text, joinedLines(plan.notCopied));
    };
    if (state.restartNeeded) {
        if (platform.messageBox(withNotCopied(text::kRestartQuestion), context.data.productName,
                                Box::YesNoQuestion) == kIdYes)
            platform.restartWindows();
        return !state.stepFailed;
    }
    if (state.stepFailed) return false;
    platform.messageBox(withNotCopied(formatMessage(text::kInstalled, context.data.productName)),
                        context.data.companyName, Box::Ok);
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
    // One installation per product: a second one elsewhere would take over
    // the registrations, and removing either would strand the other.
    if (std::optional<std::string> other = recordedFolder(context)) {
        if (!equalNoCase(foldPath(platform.fullPath(folder)), foldPath(*other))) {
            context.showError(text::kAlreadyInstalled, data.productName, *other);
            return false;
        }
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
    if (platform.isFolder(from)) return platform.isFolder(to) || platform.createFolder(to);
    if (platform.copyFile(from, to)) return true;
    // The same version in use (a shell that keeps the DLL loaded) is replaced
    // at the restart like a newer one: nothing of the user's is in it. Only a
    // newer one in use stays.
    std::optional<uint64_t> have = platform.fileVersion(to), offered = platform.fileVersion(from);
    if (have && offered && *have > *offered) return false;
    if (!replaceAtRestart(context, state, from, to)) return false;
    state.restartNeeded = true;
    return true;
}

bool replaceAtRestart(Context& context, InstallState& state, const std::string& from, const std::string& to) {
    Platform& platform = context.platform;
    if (to.empty()) return false;
    // The last character gives way to an underscore: tool.dll becomes tool.dl_. The name stays in
    // the same folder and keeps its length, so it needs no new length check.
    std::string temporary = to.substr(0, to.size() - 1) + "_";
    if (!platform.copyFile(from, temporary)) return false;
    // One delayed move that replaces the file: either it is scheduled, or
    // nothing is and the old file stays.
    if (platform.moveAtRestart(temporary, to)) return true;
    // Without a scheduled move nothing would ever collect the temporary copy.
    platform.deleteFile(temporary);
    context.showError(text::kNotReplaced, to);
    state.reported = true;
    return false;
}

bool callServerExport(Context& context, const std::string& library, const char* exportName,
                      const char* failureFormat) {
    ExportCall call = context.platform.callExport(library, exportName);
    if (call.loaded && (!call.hasExport || call.result == 0)) return true;
    // A failing export tells why in its HRESULT; a failed load in the last error.
    unsigned long code = call.loaded ? static_cast<unsigned long>(call.result) : call.lastError;
    context.showError(failureFormat, fileName(library), context.platform.systemMessage(code));
    return false;
}

bool registerServer(Context& context, const std::string& library) {
    return callServerExport(context, library, "DllRegisterServer", text::kUnableToSetup);
}

bool hasSelfRegister(Platform& platform, const std::string& program) {
    return platform.hasVersionString(program, "AppSelfRegister");
}

bool runWithSwitch(Platform& platform, const std::string& program, const char* commandSwitch, std::string* why) {
    unsigned long exitCode = 0;
    if (!platform.runAndWait("\"" + program + "\" " + commandSwitch, Limits::selfRegisterMillis, exitCode)) {
        if (why) *why = text::kRunFailed;
        return false;
    }
    if (exitCode == 0) return true;
    if (why) *why = formatMessage(text::kRunExitCode, std::to_string(exitCode));
    return false;
}

std::optional<std::string> linkOnTheWay(Platform& platform, const std::string& folder, const std::string& path) {
    if (!isInside(path, folder)) return std::nullopt;
    std::string base = withoutTrailingSlash(folder);
    std::string rest = foldPath(path).substr(foldPath(base).size() + 1);
    std::string level = base;
    size_t start = 0;
    while (start < rest.size()) {
        size_t slash = rest.find('\\', start);
        if (slash == std::string::npos) slash = rest.size();
        level += "\\" + rest.substr(start, slash - start);
        if (!platform.exists(level)) return std::nullopt;  // nothing further down exists either
        if (platform.isLink(level)) return level;
        start = slash + 1;
    }
    return std::nullopt;
}

namespace {

constexpr const char kFolderValue[] = "InstallFolder";

std::string recordKey(const InstallData& data) { return "Software\\" + data.companyName + "\\" + data.productName; }

}  // namespace

std::optional<std::string> recordedFolder(Context& context) {
    Platform& platform = context.platform;
    std::optional<RegValue> value = platform.queryValue(Root::LocalMachine, recordKey(context.data), kFolderValue);
    if (!value || value->type != reg::kSz) return std::nullopt;
    std::string folder(value->data.begin(), value->data.end());
    folder.resize(strnlen(folder.c_str(), folder.size()));
    // A folder whose list is gone, deleted by hand, holds no installation.
    if (folder.empty() || !platform.exists(withoutTrailingSlash(folder) + "\\" + kUninstallListName))
        return std::nullopt;
    return withoutTrailingSlash(folder);
}

bool recordFolder(Context& context, const std::string& folder) {
    Platform& platform = context.platform;
    std::string text = withoutTrailingSlash(folder);
    RegValue value{reg::kSz, std::vector<uint8_t>(text.begin(), text.end())};
    value.data.push_back(0);
    return platform.createKey(Root::LocalMachine, recordKey(context.data)) &&
           platform.setValue(Root::LocalMachine, recordKey(context.data), kFolderValue, value);
}

void forgetFolder(Context& context, const std::string& folder) {
    Platform& platform = context.platform;
    const std::string key = recordKey(context.data);
    if (std::optional<RegValue> value = platform.queryValue(Root::LocalMachine, key, kFolderValue)) {
        std::string recorded(value->data.begin(), value->data.end());
        recorded.resize(strnlen(recorded.c_str(), recorded.size()));
        if (!equalNoCase(foldPath(recorded), foldPath(folder))) return;
        platform.deleteValue(Root::LocalMachine, key, kFolderValue);
    }
    if (platform.openKey(Root::LocalMachine, key) == reg::kOk &&
        platform.valueNames(Root::LocalMachine, key).empty() && platform.subkeys(Root::LocalMachine, key).empty())
        platform.deleteKey(Root::LocalMachine, key);
}

// Creates missing folders from the top down: the parent is made first, by recursion, which ends at
// a folder that exists, a bare drive or a path without a parent.
bool createFolderPath(Platform& platform, const std::string& path) {
    if (path.empty()) return false;
    // "C:" alone means the current folder of that drive, so the root is tested with its backslash.
    // A drive cannot be created, only found.
    if (path.size() == 2 && path[1] == ':') return platform.isFolder(path + "\\");
    if (platform.isFolder(path)) return true;
    std::string parent = parentFolder(path);
    if (parent.empty()) return platform.createFolder(path);
    return createFolderPath(platform, parent) && platform.createFolder(path);
}

std::optional<std::string> menuFolder(Platform& platform, const std::string& product) {
    std::optional<std::string> programs = platform.specialFolder(SpecialFolder::CommonPrograms);
    // The menu shared by all users comes first; the user's own is the fallback.
    if (!programs) programs = platform.specialFolder(SpecialFolder::Programs);
    if (!programs) return std::nullopt;
    return withSlash(*programs) + product;
}

std::string shortcutPath(const std::string& folder, const std::string& target) {
    // Targets that differ only in their extension get the same link name, and createShortcuts then
    // keeps the link made first.
    return withSlash(folder) + cutAtLastDot(fileName(target)) + ".lnk";
}

bool getsShortcuts(const std::string& path) {
    std::string ext = extension(path);
    return equalNoCase(ext, "exe") || equalNoCase(ext, "bat") || equalNoCase(fileName(path), "help.html");
}

std::vector<std::string> createShortcuts(Context& context, const std::string& product, const std::string& target,
                                         bool first, const std::function<bool(const std::string&)>& record) {
    Platform& platform = context.platform;
    std::vector<std::string> made;
    std::string description = product;
    if (!equalNoCase(extension(target), "exe")) description += " " + cutAtLastDot(fileName(target));
    if (description.size() > Limits::descriptionChars - 1) description.resize(Limits::descriptionChars - 1);
    // A link of the user's that stands where ours would go is left alone.
    auto make = [&](const std::string& link, const std::string& text) {
        if (!fitsPath(link) || platform.exists(link)) return;
        std::string full = platform.fullPath(link);
        if (record && !record(full)) return;
        if (platform.createShellLink(target, link, text)) made.push_back(full);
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
