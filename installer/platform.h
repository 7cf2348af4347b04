// What the installer needs of Windows, as one interface the procedures are
// written against: the Win32 edge implements it with the real registry,
// files, dialogs and shell; the tests with an in-memory registry and file
// system. Paths and texts are UTF-8 with backslashes; the Win32 edge turns
// them into UTF-16 for the wide functions. The registry is the registry
// room's (registry/registry.h); the procedures read and write it through
// the calls below, where string values (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ)
// are UTF-8 bytes, as registry files hold them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "registry/registry.h"

namespace installer {

// The four predefined keys a registry file may name.
using Root = reg::Root;

// A value as registry files write it: string types in UTF-8.
struct RegValue {
    uint32_t type = reg::kNone;
    std::vector<uint8_t> data;
    bool operator==(const RegValue& other) const { return type == other.type && data == other.data; }
};

// A value as it reads back once written: the registry keeps strings in
// UTF-16, so text that is not UTF-8 comes back with U+FFFD in its place.
RegValue storedForm(const RegValue& value);

// Message box kinds, and the results the procedures compare with.
enum class Box { Error, Ok, OkCancel, YesNoQuestion };
enum : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7, kDialogFailed = -1 };

enum class SpecialFolder { CommonPrograms, Programs, Desktop };

struct OsVersion {
    int platform = 2;  // 1: Windows 95/98/Me, 2: NT
    int major = 6;
    int minor = 1;
};

// The outcome of calling a library's registration export.
struct ExportCall {
    bool loaded = false;
    bool hasExport = false;
    long result = 0;                // the export's HRESULT
    unsigned long lastError = 0;    // the thread's last error afterwards
};

class Platform {
public:
    virtual ~Platform() = default;

    virtual reg::Registry& registry() = 0;

    // The registry with UTF-8 string values. Error results are Win32 codes.
    long openKey(Root root, const std::string& path);  // exists and can be opened with all access
    bool createKey(Root root, const std::string& path);  // creates every missing level
    std::optional<RegValue> queryValue(Root root, const std::string& path, const std::string& name);
    bool setValue(Root root, const std::string& path, const std::string& name, const RegValue& value);
    bool deleteValue(Root root, const std::string& path, const std::string& name);
    // A value back as a backup records it: its old data, or none (reg::PutBack).
    bool putBack(Root root, const std::string& path, const std::string& name, const std::optional<RegValue>& before);
    std::vector<std::string> subkeys(Root root, const std::string& path) { return registry().subkeys(root, path); }
    std::vector<std::string> valueNames(Root root, const std::string& path) {
        return registry().valueNames(root, path);
    }
    long deleteKey(Root root, const std::string& path) { return registry().deleteKey(root, path); }  // without subkeys

    // Files and folders.
    virtual bool exists(const std::string& path) = 0;
    // A link to a folder reports as a folder too, as Windows shows it.
    virtual bool isFolder(const std::string& path) = 0;
    // Whether the name itself is a link (a reparse point: junction or
    // symbolic link) or otherwise leads to another place. The installer
    // never reads, writes or deletes through one.
    virtual bool isLink(const std::string& path) = 0;
    // At most maxBytes of a file, opened in binary mode; none when it cannot be opened.
    virtual std::optional<std::string> readFile(const std::string& path, size_t maxBytes) = 0;
    // Text mode: every "\n" becomes a line end of the system.
    virtual bool writeFile(const std::string& path, const std::string& text) = 0;
    virtual bool appendFile(const std::string& path, const std::string& text) = 0;
    virtual bool copyFile(const std::string& from, const std::string& to) = 0;  // overwrites
    // Deletes the name itself: a file link goes, what it points to stays.
    virtual bool deleteFile(const std::string& path) = 0;
    virtual bool createFolder(const std::string& path) = 0;
    // Only when empty; a folder link goes itself, whatever lies behind it.
    virtual bool removeFolder(const std::string& path) = 0;
    virtual std::vector<std::string> listFolder(const std::string& path) = 0;  // names, without "." and ".."
    virtual std::string currentFolder() = 0;
    virtual bool setCurrentFolder(const std::string& path) = 0;
    virtual std::string windowsFolder() = 0;
    // The full path the system means by a path: relative to the current
    // folder, "." and ".." resolved, forward slashes turned, short (8.3)
    // names of existing levels made long. Unchanged when it cannot tell.
    virtual std::string fullPath(const std::string& path) = 0;
    // Renames a file now; fails when the target exists.
    virtual bool moveFile(const std::string& from, const std::string& to) = 0;
    // MoveFileEx with the delay-until-reboot option (replacing the target);
    // an empty target deletes.
    virtual bool moveAtRestart(const std::string& from, const std::string& to) = 0;

    // Version blocks: the fixed file version, and whether the U.S. English
    // Unicode string table holds a value of that name.
    virtual std::optional<uint64_t> fileVersion(const std::string& path) = 0;
    virtual bool hasVersionString(const std::string& path, const std::string& name) = 0;

    // Programs and libraries.
    virtual ExportCall callExport(const std::string& library, const char* exportName) = 0;
    virtual std::string systemMessage(unsigned long code) = 0;
    // Starts the command line and waits; true when it started and ended in
    // time, with its exit code in exitCode.
    virtual bool runAndWait(const std::string& commandLine, unsigned long millis, unsigned long& exitCode) = 0;
    virtual std::string installerPath() = 0;

    // The shell.
    virtual std::optional<std::string> specialFolder(SpecialFolder which) = 0;
    virtual bool createShellLink(const std::string& target, const std::string& link, const std::string& description) = 0;
    virtual void notifyAssociationsChanged() = 0;

    // The system.
    virtual OsVersion osVersion() = 0;
    virtual void restartWindows() = 0;

    // The user: message boxes and the two dialogs (agreement 102, folder 101).
    // A dialog that cannot be created answers kDialogFailed.
    virtual int messageBox(const std::string& text, const std::string& caption, Box kind) = 0;
    virtual int agreementDialog(const std::string& text) = 0;
    // The folder dialog with its browse button; folder in and out.
    virtual int folderDialog(std::string& folder) = 0;
};

}  // namespace installer
