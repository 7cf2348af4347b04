#include "installer/win32/win32platform.h"

#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <memory>

#include "installer/dialogids.h"
#include "installer/limits.h"
#include "installer/win32/dialogs.h"
#include "win32/handles.h"
#include <wrl/client.h>

#include "win32/modulepath.h"
#include "win32/thismodule.h"

namespace installer::win32edge {

namespace {

using Microsoft::WRL::ComPtr;
using ::win32::RegKey;

HKEY rootKey(Root root) {
    switch (root) {
        case Root::ClassesRoot: return HKEY_CLASSES_ROOT;
        case Root::CurrentUser: return HKEY_CURRENT_USER;
        case Root::LocalMachine: return HKEY_LOCAL_MACHINE;
        case Root::Users: return HKEY_USERS;
    }
    return HKEY_CLASSES_ROOT;
}

long open(Root root, const std::string& path, REGSAM access, RegKey& key) {
    return RegOpenKeyExA(rootKey(root), path.c_str(), 0, access, key.put());
}

struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

bool writeText(const std::string& path, const std::string& text, const char* mode) {
    File file(fopen(path.c_str(), mode));
    if (!file) return false;
    bool ok = fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    return fclose(file.release()) == 0 && ok;
}

std::wstring widen(const std::string& text) {
    int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], n);
    wide.resize(size_t(n - 1));
    return wide;
}

// A file's version block, or empty.
std::vector<char> versionBlock(const std::string& path) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (size == 0) return {};
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data())) return {};
    return block;
}

}  // namespace

Win32Platform::Win32Platform(HMODULE module, HWND owner)
    : module_(module), owner_(owner), context_(module, IDR_MANIFEST) {}

long Win32Platform::openKey(Root root, const std::string& path) {
    RegKey key;
    return open(root, path, KEY_ALL_ACCESS, key);
}

bool Win32Platform::createKey(Root root, const std::string& path) {
    RegKey key;
    return RegCreateKeyExA(rootKey(root), path.c_str(), 0, const_cast<char*>(""), REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS, nullptr, key.put(), nullptr) == ERROR_SUCCESS;
}

std::optional<RegValue> Win32Platform::queryValue(Root root, const std::string& path, const std::string& name) {
    RegKey key;
    if (open(root, path, KEY_QUERY_VALUE, key) != ERROR_SUCCESS) return std::nullopt;
    RegValue value;
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    // The value may grow between the two calls: ask again until it fits.
    for (int attempt = 0; attempt < 4; ++attempt) {
        value.data.resize(size);
        LONG rc = RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, value.data.data(), &size);
        if (rc == ERROR_SUCCESS) {
            value.data.resize(size);
            value.type = type;
            return value;
        }
        if (rc != ERROR_MORE_DATA) return std::nullopt;
    }
    return std::nullopt;
}

bool Win32Platform::setValue(Root root, const std::string& path, const std::string& name, const RegValue& value) {
    RegKey key;
    if (open(root, path, KEY_SET_VALUE, key) != ERROR_SUCCESS) return false;
    return RegSetValueExA(key.get(), name.c_str(), 0, value.type, value.data.data(), DWORD(value.data.size())) ==
           ERROR_SUCCESS;
}

bool Win32Platform::deleteValue(Root root, const std::string& path, const std::string& name) {
    RegKey key;
    if (open(root, path, KEY_SET_VALUE, key) != ERROR_SUCCESS) return false;
    return RegDeleteValueA(key.get(), name.c_str()) == ERROR_SUCCESS;
}

long Win32Platform::firstSubkey(Root root, const std::string& path, std::string& name) {
    RegKey key;
    long rc = open(root, path, KEY_ENUMERATE_SUB_KEYS, key);
    if (rc != ERROR_SUCCESS) return rc;
    char buffer[Limits::keyNameChars];
    DWORD length = sizeof buffer;
    rc = RegEnumKeyExA(key.get(), 0, buffer, &length, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_SUCCESS) name.assign(buffer, length);
    return rc;
}

long Win32Platform::deleteKey(Root root, const std::string& path) { return RegDeleteKeyA(rootKey(root), path.c_str()); }

bool Win32Platform::exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool Win32Platform::isFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::string> Win32Platform::readFile(const std::string& path, size_t maxBytes) {
    if (isFolder(path)) return std::nullopt;
    File file(fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    while (bytes.size() < maxBytes) {
        size_t n = fread(buffer, 1, std::min(sizeof buffer, maxBytes - bytes.size()), file.get());
        if (n == 0) break;
        bytes.append(buffer, n);
    }
    if (ferror(file.get())) return std::nullopt;
    return bytes;
}

bool Win32Platform::writeFile(const std::string& path, const std::string& text) { return writeText(path, text, "w"); }

bool Win32Platform::appendFile(const std::string& path, const std::string& text) { return writeText(path, text, "a"); }

bool Win32Platform::copyFile(const std::string& from, const std::string& to) {
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != FALSE;
}

bool Win32Platform::deleteFile(const std::string& path) { return DeleteFileA(path.c_str()) != FALSE; }

bool Win32Platform::createFolder(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) != FALSE; }

bool Win32Platform::removeFolder(const std::string& path) { return RemoveDirectoryA(path.c_str()) != FALSE; }

std::vector<std::string> Win32Platform::listFolder(const std::string& path) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

std::string Win32Platform::currentFolder() {
    DWORD n = GetCurrentDirectoryA(0, nullptr);
    if (n == 0) return std::string();
    std::string path(n, '\0');
    n = GetCurrentDirectoryA(n, &path[0]);
    path.resize(n);
    return path;
}

bool Win32Platform::setCurrentFolder(const std::string& path) { return SetCurrentDirectoryA(path.c_str()) != FALSE; }

std::string Win32Platform::windowsFolder() {
    char path[MAX_PATH];
    UINT n = GetWindowsDirectoryA(path, sizeof path);
    return n > 0 && n < sizeof path ? std::string(path, n) : std::string("C:\\Windows");
}

std::string Win32Platform::shortPath(const std::string& path) {
    char buffer[MAX_PATH];
    DWORD n = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
    return n > 0 && n < sizeof buffer ? std::string(buffer, n) : path;
}

bool Win32Platform::moveAtRestart(const std::string& from, const std::string& to) {
    DWORD flags = MOVEFILE_DELAY_UNTIL_REBOOT | (to.empty() ? 0 : MOVEFILE_REPLACE_EXISTING);
    return MoveFileExA(from.c_str(), to.empty() ? nullptr : to.c_str(), flags) != FALSE;
}

std::optional<uint64_t> Win32Platform::fileVersion(const std::string& path) {
    std::vector<char> block = versionBlock(path);
    if (block.empty()) return std::nullopt;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT size = 0;
    if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &size) || size < sizeof *info)
        return std::nullopt;
    return uint64_t(info->dwFileVersionMS) << 32 | info->dwFileVersionLS;
}

bool Win32Platform::hasVersionString(const std::string& path, const std::string& name) {
    std::vector<char> block = versionBlock(path);
    if (block.empty()) return false;
    void* value = nullptr;
    UINT size = 0;
    std::string query = "\\StringFileInfo\\040904b0\\" + name;
    return VerQueryValueA(block.data(), query.c_str(), &value, &size) != FALSE;
}

ExportCall Win32Platform::callExport(const std::string& library, const char* exportName) {
    ::win32::ActivationScope scope(context_);
    ExportCall call;
    // Its own folder first, for the libraries it needs beside it.
    HMODULE module = LoadLibraryExA(library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        call.lastError = GetLastError();
        return call;
    }
    call.loaded = true;
    using Registration = HRESULT(STDAPICALLTYPE*)();
    auto entry = reinterpret_cast<Registration>(reinterpret_cast<void*>(GetProcAddress(module, exportName)));
    if (entry) {
        call.hasExport = true;
        SetLastError(0);
        call.result = entry();
        call.lastError = GetLastError();
    }
    FreeLibrary(module);
    return call;
}

std::string Win32Platform::systemMessage(unsigned long code) {
    char buffer[Limits::systemMessageChars] = "";
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer,
                             sizeof buffer, nullptr);
    std::string text(buffer, n < sizeof buffer ? n : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (text.empty()) {
        snprintf(buffer, sizeof buffer, "Error 0x%08lx", code);
        text = buffer;
    }
    return text;
}

bool Win32Platform::runAndWait(const std::string& commandLine, unsigned long millis) {
    std::string line = commandLine;  // CreateProcess may write into it
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    ::win32::FileHandle thread(process.hThread), handle(process.hProcess);
    return WaitForSingleObject(handle.get(), millis) == WAIT_OBJECT_0;
}

std::string Win32Platform::installerPath() {
    std::string path;
    if (FAILED(::win32::ModulePath(module_, ::win32::kLongestPath, path))) return std::string();
    return path;
}

std::optional<std::string> Win32Platform::specialFolder(SpecialFolder which) {
    int id = which == SpecialFolder::CommonPrograms ? CSIDL_COMMON_PROGRAMS
             : which == SpecialFolder::Programs     ? CSIDL_PROGRAMS
                                                    : CSIDL_DESKTOPDIRECTORY;
    LPITEMIDLIST list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(owner_, id, &list)) || !list) return std::nullopt;
    char path[MAX_PATH] = "";
    BOOL ok = SHGetPathFromIDListA(list, path);
    CoTaskMemFree(list);  // the shell's allocator is the task allocator
    if (!ok || !*path) return std::nullopt;
    return std::string(path);
}

bool Win32Platform::createShellLink(const std::string& target, const std::string& link,
                                    const std::string& description) {
    ComPtr<IShellLinkA> shellLink;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(shellLink.GetAddressOf()))))
        return false;
    std::string folder = target.substr(0, target.find_last_of('\\') + 1);
    if (FAILED(shellLink->SetPath(target.c_str())) || FAILED(shellLink->SetWorkingDirectory(folder.c_str())) ||
        FAILED(shellLink->SetDescription(description.c_str())))
        return false;
    ComPtr<IPersistFile> file;
    if (FAILED(shellLink.As(&file))) return false;
    return SUCCEEDED(file->Save(widen(link).c_str(), TRUE));
}

void Win32Platform::notifyAssociationsChanged() { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); }

OsVersion Win32Platform::osVersion() {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExA(&info);
#pragma GCC diagnostic pop
    OsVersion os;
    os.platform = int(info.dwPlatformId);
    os.major = int(info.dwMajorVersion);
    os.minor = int(info.dwMinorVersion);
    return os;
}

void Win32Platform::restartWindows() {
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        ::win32::FileHandle owner(token);
        TOKEN_PRIVILEGES privileges = {};
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        if (LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid))
            AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    }
    ExitWindowsEx(EWX_REBOOT, 0);
}

int Win32Platform::messageBox(const std::string& text, const std::string& caption, Box kind) {
    UINT flags = kind == Box::Error           ? MB_OK | MB_ICONERROR
                 : kind == Box::OkCancel      ? MB_OKCANCEL
                 : kind == Box::YesNoQuestion ? MB_YESNO | MB_ICONQUESTION
                                              : MB_OK;
    ::win32::ActivationScope scope(context_);
    return MessageBoxA(owner_, text.c_str(), caption.c_str(), flags);
}

int Win32Platform::agreementDialog(const std::string& text) {
    ::win32::ActivationScope scope(context_);
    return int(runAgreementDialog(module_, text));
}

int Win32Platform::folderDialog(std::string& folder) {
    ::win32::ActivationScope scope(context_);
    return int(runFolderDialog(module_, folder));
}

}  // namespace installer::win32edge
