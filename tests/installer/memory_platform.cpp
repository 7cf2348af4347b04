/*
 * Models a one-drive file system as a single map from lower-case absolute paths to nodes, each a
 * folder, a file or a link. File operations first fold and resolve the path they are given, so
 * that case, slashes, short names, the current folder and links are settled before the map is
 * searched. Changes to files ask fails and changes to the registry ask keyFails; both draw from
 * the one counter, changes, so failingChanges and killAt number file and registry changes in a
 * single sequence. addFolder, addFile and addLink write to the map directly and take no number.
 */
#include "memory_platform.h"

#include <cctype>

namespace installer::testing {

namespace {

std::string lower(std::string text) {
    for (char& c : text) c = char(tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string parentOf(const std::string& path) {
    size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The limit of 3 keeps the backslash of the drive: "C:\" stays as it is, while "C:\setup\" becomes
// "C:\setup".
std::string stripSlash(std::string path) {
    while (path.size() > 3 && path.back() == '\\') path.pop_back();
    return path;
}

}  // namespace

MemoryPlatform::MemoryPlatform() {
    // keyFails takes a number from the shared sequence on each call, so this hook must be asked
    // once per registry change for the numbers to hold.
    memory.failChange = [this](testsupport::MemoryRegistry::Change, Root root, const std::string& path) {
        return keyFails(root, path) ? reg::kAccessDenied : reg::kOk;
    };
    memory.keepsDeleted = [this](Root root, const std::string& path) { return stickyKeys.count(keyId(root, path)) > 0; };
    // The root comes first so that its node is named "C:\". Made as the missing parent of
    // "C:\windows" it would be named "C:", because parentOf cuts the backslash off.
    addFolder("C:\\");
    addFolder("C:\\windows");
    specialFolders[SpecialFolder::CommonPrograms] = "C:\\menu";
    specialFolders[SpecialFolder::Desktop] = "C:\\desktop";
    addFolder("C:\\menu");
    addFolder("C:\\desktop");
}

// After a link is followed the walk starts again from the top, since the target may itself lie
// behind a link. With a link c:\a to c:\t, "C:\a\b" folds to "c:\a\b", the level "c:\a" is found
// to be a link, and the path becomes "c:\t\b". If the hops run out, the path reached so far is
// returned.
std::string MemoryPlatform::resolve(const std::string& given, bool followLast) const {
    std::string path = fold(given);
    // A cycle of links leads nowhere: a few hops are enough for any test.
    for (int hops = 0; hops < 16; ++hops) {
        bool followed = false;
        // Searching from index 3 skips the backslash of the drive, so the first level tested in
        // "c:\a\b" is "c:\a".
        for (size_t slash = path.find('\\', 3);; slash = path.find('\\', slash + 1)) {
            bool last = slash == std::string::npos;
            // Leaving the last level alone is what lets callers delete or inspect the link itself
            // instead of its target.
            if (last && !followLast) break;
            auto it = nodes_.find(last ? path : path.substr(0, slash));
            if (it != nodes_.end() && !it->second.link.empty()) {
                path = it->second.link + (last ? "" : path.substr(slash));
                followed = true;
                break;
            }
            if (last) break;
        }
        if (!followed) break;
    }
    return path;
}

// The order matters: slashes are unified before the short names are compared, the short names are
// replaced before the path is made absolute, and lowering comes last so that the result can serve
// as a key of nodes_.
std::string MemoryPlatform::fold(const std::string& given) const {
    std::string raw = given;
    for (char& c : raw)
        if (c == '/') c = '\\';
    // An alias must be lower case, as it is compared with the lowered path, and it must end at a
    // level: "c:\progra~1\x" is replaced, "c:\progra~12\x" is not.
    for (const auto& [alias, name] : shortNames) {
        std::string l = lower(raw);
        if (l.compare(0, alias.size(), alias) == 0 && (l.size() == alias.size() || l[alias.size()] == '\\'))
            raw = name + raw.substr(alias.size());
    }
    // With the current folder "C:\" the join gives two backslashes in a row; the empty part
    // between them is dropped below.
    std::string path = raw.size() >= 2 && raw[1] == ':' ? raw : stripSlash(current_) + "\\" + raw;
    // Fold "." and ".." the way the system does.
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('\\', start);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(start, slash - start);
        if (part == "..") {
            // The first part is the drive and is never popped, so "C:\..\a" gives "c:\a".
            if (parts.size() > 1) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
    // The drive alone keeps its backslash, as the root's key is "c:\". parentOf returns "c:" for a
    // path right below it, which is why callers add a backslash to a parent of two characters.
    if (parts.size() == 1) out += "\\";
    return lower(out);
}

// Null when nothing is there. The pointer leads into nodes_ and ends with the entry, so what is
// needed from it must be copied before an erase.
MemoryPlatform::Node* MemoryPlatform::node(const std::string& path, bool followLast) {
    auto it = nodes_.find(resolve(path, followLast));
    return it == nodes_.end() ? nullptr : &it->second;
}

const MemoryPlatform::Node* MemoryPlatform::node(const std::string& path, bool followLast) const {
    auto it = nodes_.find(resolve(path, followLast));
    return it == nodes_.end() ? nullptr : &it->second;
}

// Missing parents are made by recursion on the path as given, not on the key, so their names keep
// the caller's case. A node already at the path is replaced by a plain folder.
void MemoryPlatform::addFolder(const std::string& path) {
    std::string key = resolve(path);
    if (key.size() > 3) {
        std::string parent = parentOf(key);
        if (!nodes_.count(parent.size() == 2 ? parent + "\\" : parent)) addFolder(parentOf(path));
    }
    nodes_[key] = Node{true, path, "", ""};
}

void MemoryPlatform::addFile(const std::string& path, const std::string& content) {
    addFolder(parentOf(path));
    nodes_[resolve(path)] = Node{false, path, content, ""};
}

// The target is resolved now, against the current folder and the links of this moment; no node is
// made for it.
void MemoryPlatform::addLink(const std::string& path, const std::string& target, bool toFolder) {
    addFolder(parentOf(path));
    nodes_[resolve(path)] = Node{toFolder, path, "", resolve(target, true)};
}

std::string MemoryPlatform::file(const std::string& path) const {
    const Node* n = node(path, true);
    return n && !n->folder ? n->content : std::string();
}

bool MemoryPlatform::hasFile(const std::string& path) const {
    const Node* n = node(path);
    return n && !n->folder && n->link.empty();
}

void MemoryPlatform::setValueText(Root root, const std::string& path, const std::string& name,
                                  const std::string& text) {
    createKey(root, path);
    RegValue value{reg::kSz, std::vector<uint8_t>(text.begin(), text.end())};
    // Registry strings are stored with their terminating zero, so "ab" takes three bytes.
    value.data.push_back(0);
    setValue(root, path, name, value);
}

std::string MemoryPlatform::keyId(Root root, const std::string& path) {
    return std::to_string(int(root)) + "\\" + lower(path);
}

// The kill is tested before the counter moves, so killAt = 0 stops the very first change. A change
// that is made to fail has still used up its number.
bool MemoryPlatform::fails(const std::string& path) {
    if (changes == killAt) throw Killed();
    if (failingChanges.count(changes++)) return true;
    std::string key = resolve(path);
    // The backslash is part of the comparison: protecting "c:\win" covers "c:\win\x", but neither
    // "c:\windows\x" nor the folder "c:\win" itself.
    for (const std::string& folder : protectedFolders)
        if (key.compare(0, folder.size() + 1, folder + "\\") == 0) return true;
    return false;
}

bool MemoryPlatform::keyFails(Root root, const std::string& path) {
    if (changes == killAt) throw Killed();
    if (failingChanges.count(changes++)) return true;
    if (machineKeysLocked && (root == Root::LocalMachine || root == Root::ClassesRoot)) return true;
    return readOnlyKeys.count(keyId(root, path)) > 0;
}

std::string MemoryPlatform::fullPath(const std::string& path) {
    // The names as first created stand for the long ones.
    std::string key = resolve(path);
    const Node* n = node(key);
    // The name serves only when it is as long as the key. A file added as "a.txt" from C:\setup
    // has a name of 5 characters and a key of 14, so the key is returned.
    if (n) return n->name.size() == key.size() ? n->name : key;
    std::string parent = parentOf(key);
    const Node* p = node(parent.size() == 2 ? parent + "\\" : parent);
    if (!p || p->name.size() != parent.size()) return key;
    // A name that does not exist yet keeps the case it is given in.
    std::string given = path;
    for (char& c : given)
        if (c == '/') c = '\\';
    size_t slash = given.find_last_of('\\');
    std::string last = slash == std::string::npos ? given : given.substr(slash + 1);
    return lower(last) == key.substr(parent.size() + 1) ? p->name + "\\" + last : p->name + key.substr(parent.size());
}

bool MemoryPlatform::moveFile(const std::string& from, const std::string& to) {
    Node* source = node(from);
    // A move takes two numbers, one for each path, unless the first fails. An existing destination
    // is refused before either is taken.
    if (!source || source->folder || exists(to) || locked.count(resolve(from)) || fails(from) || fails(to)) return false;
    std::string parent = parentOf(resolve(to));
    if (!isFolder(parent.size() == 2 ? parent + "\\" : parent)) return false;
    // Copied before the erase below, which ends the node that source points to.
    Node moved{false, to, source->content, ""};
    nodes_.erase(resolve(from));
    nodes_[resolve(to)] = moved;
    return true;
}

bool MemoryPlatform::hasKey(Root root, const std::string& path) const { return memory.hasKey(root, path); }

std::vector<std::string> MemoryPlatform::errors() const {
    std::vector<std::string> out;
    for (const ShownBox& box : boxes)
        if (box.kind == Box::Error) out.push_back(box.text);
    return out;
}

std::vector<std::string> MemoryPlatform::paths() const {
    std::vector<std::string> out;
    for (const auto& [key, n] : nodes_) out.push_back(key);
    return out;
}

bool MemoryPlatform::exists(const std::string& path) { return node(path) != nullptr; }

bool MemoryPlatform::isFolder(const std::string& path) {
    const Node* n = node(path);
    return n && n->folder;
}

bool MemoryPlatform::isLink(const std::string& path) {
    const Node* n = node(path);
    return n && !n->link.empty();
}

std::optional<std::string> MemoryPlatform::readFile(const std::string& path, size_t maxBytes) {
    const Node* n = node(path, true);
    if (!n || n->folder) return std::nullopt;
    return n->content.substr(0, maxBytes);
}

bool MemoryPlatform::writeFile(const std::string& path, const std::string& text) {
    std::string key = resolve(path, true);
    if (locked.count(key) || !isFolder(parentOf(key).size() == 2 ? parentOf(key) + "\\" : parentOf(key)))
        return false;
    if (fails(path)) return false;
    Node* n = node(path, true);
    if (n && n->folder) return false;
    // Overwriting keeps the name the file was first created with, so its case does not change.
    nodes_[key] = Node{false, n ? n->name : path, text, ""};
    return true;
}

bool MemoryPlatform::appendFile(const std::string& path, const std::string& text) {
    // An absent file reads as empty, so appending creates it. The whole append counts as one
    // change.
    return writeFile(path, file(path) + text);
}

bool MemoryPlatform::copyFile(const std::string& from, const std::string& to) {
    const Node* source = node(from, true);
    if (!source || source->folder) return false;
    std::string content = source->content;
    return writeFile(to, content);
}

bool MemoryPlatform::deleteFile(const std::string& path) {
    std::string key = resolve(path);
    Node* n = node(path);
    // A link to a folder is removed as a folder, as on Windows.
    if (!n || n->folder || locked.count(key) || fails(path)) return false;
    nodes_.erase(key);
    return true;
}

bool MemoryPlatform::createFolder(const std::string& path) {
    std::string key = resolve(path);
    std::string parent = parentOf(key);
    if (parent.size() == 2) parent += "\\";
    if (nodes_.count(key) || uncreatable.count(key) || !isFolder(parent) || fails(path)) return false;
    nodes_[key] = Node{true, path, "", ""};
    return true;
}

bool MemoryPlatform::removeFolder(const std::string& path) {
    std::string key = resolve(path);
    Node* n = node(path);
    if (!n || !n->folder || locked.count(key) || fails(path)) return false;
    // A link goes even when its target is full: listFolder looks through the link, so its result
    // must not decide here.
    if (n->link.empty() && !listFolder(path).empty()) return false;
    nodes_.erase(key);
    return true;
}

std::vector<std::string> MemoryPlatform::listFolder(const std::string& path) {
    std::string prefix = resolve(path, true);
    if (prefix.back() != '\\') prefix += "\\";
    std::vector<std::string> names;
    for (const auto& [key, n] : nodes_) {
        if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) continue;
        // Another backslash after the prefix means a deeper level; only direct children are
        // listed.
        if (key.find('\\', prefix.size()) != std::string::npos) continue;
        names.push_back(n.name.substr(n.name.find_last_of('\\') + 1));
    }
    return names;
}

bool MemoryPlatform::setCurrentFolder(const std::string& path) {
    if (!isFolder(path) || isLink(path)) return false;
    current_ = node(path)->name;
    if (path.find("..") != std::string::npos) current_ = resolve(path);
    return true;
}

bool MemoryPlatform::moveAtRestart(const std::string& from, const std::string& to) {
    if (delayedMovesRefused) return false;
    moves.emplace_back(from, to);
    return true;
}

std::optional<uint64_t> MemoryPlatform::fileVersion(const std::string& path) {
    auto it = versions.find(resolve(path, true));
    // versions is searched by the resolved lower-case path, and an entry without a file gives no
    // version.
    if (it == versions.end() || !exists(path)) return std::nullopt;
    return it->second;
}

bool MemoryPlatform::hasVersionString(const std::string& path, const std::string& name) {
    return name == "AppSelfRegister" && exists(path) && selfRegistering.count(resolve(path));
}

// Fails in stages: no plain file gives 126, an unloadable library 193, and a missing export leaves
// loaded set with hasExport false. Only a call that passes them all is logged.
ExportCall MemoryPlatform::callExport(const std::string& library, const char* exportName) {
    ExportCall call;
    call.lastError = 126;  // module not found
    if (!hasFile(library)) return call;
    if (unloadable.count(resolve(library, true))) {
        call.lastError = 193;  // not a valid application
        return call;
    }
    call.loaded = true;
    call.lastError = 0;
    std::string key = resolve(library);
    call.hasExport = !withoutExports.count(key);
    if (!call.hasExport) return call;
    calls.push_back(std::string(exportName) + " " + library);
    auto result = exportResults.find(key);
    call.result = result == exportResults.end() ? 0 : result->second;
    return call;
}

bool MemoryPlatform::runAndWait(const std::string& commandLine, unsigned long, unsigned long& exitCode) {
    calls.push_back("run " + commandLine);
    exitCode = runExitCode;
    return runSucceeds;
}

std::optional<std::string> MemoryPlatform::specialFolder(SpecialFolder which) {
    auto it = specialFolders.find(which);
    if (it == specialFolders.end()) return std::nullopt;
    return it->second;
}

bool MemoryPlatform::createShellLink(const std::string& target, const std::string& link,
                                     const std::string& description) {
    // Going through writeFile makes the shortcut count as one change and obey locked and
    // protectedFolders.
    if (!writeFile(link, "link " + target)) return false;
    links[link] = {target, description};
    return true;
}

int MemoryPlatform::messageBox(const std::string& text, const std::string& caption, Box kind) {
    // Recorded before the answer is chosen, so boxes also holds those that got a default answer.
    boxes.push_back({text, caption, kind});
    if (!boxAnswers.empty()) {
        int answer = boxAnswers.front();
        boxAnswers.erase(boxAnswers.begin());
        return answer;
    }
    return kind == Box::YesNoQuestion ? kIdNo : kIdOk;
}

int MemoryPlatform::agreementDialog(const std::string&) {
    agreementShown = true;
    return agreementAnswer;
}

int MemoryPlatform::folderDialog(std::string& folder) {
    folderOffered = folder;
    if (!folderTyped.empty()) folder = folderTyped;
    return folderAnswer;
}

}  // namespace installer::testing
