// The installer's platform in memory: a registry, a file system with one
// drive and links (as Windows has them: a link to a folder shows as a
// folder, levels below a link lead to its target, deleting or removing the
// link takes the link alone), and scripted answers for every box and dialog, with a log of what
// the procedures asked for.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "installer/dialogids.h"
#include "installer/platform.h"
#include "support/memory_registry.h"

namespace installer::testing {

struct ShownBox {
    std::string text;
    std::string caption;
    Box kind;
};

class MemoryPlatform : public Platform {
public:
    MemoryPlatform();

    // ---- set-up and inspection
    void addFolder(const std::string& path);
    void addFile(const std::string& path, const std::string& content);
    // A link at path to target (a folder or a file, which need not exist).
    void addLink(const std::string& path, const std::string& target, bool toFolder);
    std::string file(const std::string& path) const;  // "" when absent
    bool hasFile(const std::string& path) const;
    void setValueText(Root root, const std::string& path, const std::string& name, const std::string& text);
    static std::string keyId(Root root, const std::string& path);  // for readOnlyKeys and stickyKeys
    bool hasKey(Root root, const std::string& path) const;
    std::vector<std::string> errors() const;  // texts of the error boxes shown
    std::vector<std::string> paths() const;   // every file and folder, lower case

    // Files that cannot be written, deleted or removed (held open).
    std::set<std::string> locked;
    // Folders that cannot be created.
    std::set<std::string> uncreatable;
    std::map<std::string, uint64_t> versions;
    std::set<std::string> selfRegistering;
    // Libraries whose registration exports return this (absent: 0).
    std::map<std::string, long> exportResults;
    std::set<std::string> withoutExports;
    std::set<std::string> unloadable;  // libraries that do not load (lower case)
    bool delayedMovesRefused = false;
    // No administrator: keys under HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT
    // cannot be created, written or deleted.
    bool machineKeysLocked = false;
    // Folders (lower case) below which nothing can be written or deleted.
    std::set<std::string> protectedFolders;
    // Keys (lower case, "ROOT\path" with the root's number) whose values
    // cannot be written or deleted, and keys whose deletion is reported
    // done but leaves them.
    std::set<std::string> readOnlyKeys;
    std::set<std::string> stickyKeys;
    // Every change of a file or the registry counts; those whose numbers
    // are here fail (for the fuzz targets).
    std::set<long> failingChanges;
    long changes = 0;
    // The process dies at this change (Killed is thrown before it is made):
    // what was written until then is what a later run finds.
    struct Killed {};
    long killAt = -1;
    // Short names: "c:\progra~1" -> "C:\Program Files".
    std::map<std::string, std::string> shortNames;
    bool runSucceeds = true;
    unsigned long runExitCode = 0;
    OsVersion os;
    std::string installer = "C:\\setup\\Nestlow.dll";
    std::map<SpecialFolder, std::string> specialFolders;

    // Answers: boxes in order of asking (when none is left, OK / Yes-No
    // boxes answer OK and No), the agreement and the folder dialog.
    std::vector<int> boxAnswers;
    int agreementAnswer = IDC_AGREE;
    int folderAnswer = kIdOk;
    std::string folderTyped;  // empty: keeps the offered folder
    std::string folderOffered;
    bool agreementShown = false;

    std::vector<ShownBox> boxes;
    std::vector<std::string> calls;          // "DllRegisterServer <path>", "run <command>", "restart", "notify"
    std::vector<std::pair<std::string, std::string>> moves;  // delayed moves
    std::map<std::string, std::pair<std::string, std::string>> links;  // link -> target, description

    // ---- Platform
    reg::Registry& registry() override { return memory; }
    bool exists(const std::string& path) override;
    bool isFolder(const std::string& path) override;
    bool isLink(const std::string& path) override;
    std::optional<std::string> readFile(const std::string& path, size_t maxBytes) override;
    bool writeFile(const std::string& path, const std::string& text) override;
    bool appendFile(const std::string& path, const std::string& text) override;
    bool copyFile(const std::string& from, const std::string& to) override;
    bool deleteFile(const std::string& path) override;
    bool createFolder(const std::string& path) override;
    bool removeFolder(const std::string& path) override;
    std::vector<std::string> listFolder(const std::string& path) override;
    std::string currentFolder() override { return current_; }
    bool setCurrentFolder(const std::string& path) override;
    std::string windowsFolder() override { return "C:\\windows"; }
    std::string fullPath(const std::string& path) override;
    bool moveFile(const std::string& from, const std::string& to) override;
    bool moveAtRestart(const std::string& from, const std::string& to) override;
    std::optional<uint64_t> fileVersion(const std::string& path) override;
    bool hasVersionString(const std::string& path, const std::string& name) override;
    ExportCall callExport(const std::string& library, const char* exportName) override;
    std::string systemMessage(unsigned long code) override { return "system message " + std::to_string(code); }
    bool runAndWait(const std::string& commandLine, unsigned long millis, unsigned long& exitCode) override;
    std::string installerPath() override { return installer; }
    std::optional<std::string> specialFolder(SpecialFolder which) override;
    bool createShellLink(const std::string& target, const std::string& link, const std::string& description) override;
    void notifyAssociationsChanged() override { calls.push_back("notify"); }
    OsVersion osVersion() override { return os; }
    void restartWindows() override { calls.push_back("restart"); }
    int messageBox(const std::string& text, const std::string& caption, Box kind) override;
    int agreementDialog(const std::string& text) override;
    int folderDialog(std::string& folder) override;

    // The registry; machineKeysLocked, readOnlyKeys, stickyKeys and the
    // changes above apply to it.
    testsupport::MemoryRegistry memory;
    std::map<std::pair<Root, std::string>, testsupport::MemoryRegistry::Key>& keys = memory.keys;  // lower-case paths

private:
    struct Node {
        bool folder = false;
        std::string name;  // the path as first created
        std::string content;
        std::string link;  // the target of a link (absolute, lower case), else empty
    };
    // Absolute, lower case, through every link on the way; through the last
    // level too when it is a link and followLast is set.
    std::string resolve(const std::string& path, bool followLast = false) const;
    std::string fold(const std::string& path) const;
    bool fails(const std::string& path);                 // a file change that fails
    bool keyFails(Root root, const std::string& path);   // a registry change that fails
    Node* node(const std::string& path, bool followLast = false);
    const Node* node(const std::string& path, bool followLast = false) const;

    std::map<std::string, Node> nodes_;
    std::string current_ = "C:\\";
};

}  // namespace installer::testing
