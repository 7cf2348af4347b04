// The installer's platform on Windows: the real registry, files, shell and
// user interface, through the wide functions. Dialogs, message boxes and loaded libraries run under the
// module's activation context; every box is owned by the caller's window.
#pragma once
#include <windows.h>

#include "installer/platform.h"
#include "win32/activation.h"
#include "win32/registry.h"

namespace installer::win32edge {

class Win32Platform : public Platform {
public:
    // module: the installer's own (its dialogs and manifest); owner: the
    // window the export was called with.
    Win32Platform(HMODULE module, HWND owner);

    reg::Registry& registry() override { return registry_; }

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
    std::string currentFolder() override;
    bool setCurrentFolder(const std::string& path) override;
    std::string windowsFolder() override;
    std::string fullPath(const std::string& path) override;
    bool moveFile(const std::string& from, const std::string& to) override;
    bool moveAtRestart(const std::string& from, const std::string& to) override;

    // Holds four 16-bit parts, the most significant first; nullopt when the file has no usable
    // version block.
    std::optional<uint64_t> fileVersion(const std::string& path) override;
    bool hasVersionString(const std::string& path, const std::string& name) override;

    ExportCall callExport(const std::string& library, const char* exportName) override;
    std::string systemMessage(unsigned long code) override;
    bool runAndWait(const std::string& commandLine, unsigned long millis, unsigned long& exitCode) override;
    std::string installerPath() override;

    std::optional<std::string> specialFolder(SpecialFolder which) override;
    bool createShellLink(const std::string& target, const std::string& link, const std::string& description) override;
    void notifyAssociationsChanged() override;

    OsVersion osVersion() override;
    void restartWindows() override;

    int messageBox(const std::string& text, const std::string& caption, Box kind) override;
    int agreementDialog(const std::string& text) override;
    int folderDialog(std::string& folder) override;

private:
    ExportCall callWow64Export(const std::string& library, const char* exportName, unsigned long loadError);

    HMODULE module_;
    HWND owner_;
    ::win32::ActivationContext context_;
    ::win32::SystemRegistry registry_;
};

}  // namespace installer::win32edge
