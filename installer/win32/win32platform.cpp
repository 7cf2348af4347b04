/*
 * Carries out the installer's file, version, registration, process, shell and dialog work through
 * Win32. Paths and texts arrive as UTF-8, are widened for the system call, and go back as UTF-8.
 * Failures come back as false, an empty value or nullopt, so the caller decides what to do.
 * Deleting passes through one chain: fullPath gives the long name, finalPath asks the system where
 * a name leads, isLink compares the two, and safeToDelete decides for deleteFile and removeFolder.
 * The activation context built in the constructor is entered around dialogs, message boxes and
 * calls into libraries. The calling thread must have started COM before createShellLink.
 */
#include "installer/win32/win32platform.h"

#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "installer/dialogids.h"
#include "installer/limits.h"
#include "installer/win32/dialogs.h"
#include "win32/handles.h"
#include "win32/modulepath.h"
#include "win32/thismodule.h"
#include <wrl/client.h>

#include "win32/systemmessage.h"
#include "win32/widetext.h"
#include "win32/windowsversion.h"

namespace installer::win32edge {

namespace {

using Microsoft::WRL::ComPtr;
using ::win32::WideToUtf8;
using ::win32::Utf8ToWide;

struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// The modes passed here are text modes, so each "\n" reaches the disk as "\r\n" and callers must
// not write "\r\n" themselves. True needs every byte accepted and a clean close, because buffered
// data may fail to reach the disk only when it is flushed there.
bool writeText(const std::string& path, const std::string& text, const wchar_t* mode) {
    File file(_wfopen(Utf8ToWide(path).c_str(), mode));
    if (!file) return false;
    bool ok = fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    return fclose(file.release()) == 0 && ok;
}

// A file's version block, or empty.
std::vector<char> versionBlock(const std::string& path) {
    std::wstring wide = Utf8ToWide(path);
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(wide.c_str(), &ignored);
    // A file without version data and a file that cannot be read both give an empty block; the
    // callers treat them alike, as having no version.
    if (size == 0) return {};
    std::vector<char> block(size);
    if (!GetFileVersionInfoW(wide.c_str(), 0, size, block.data())) return {};
    return block;
}

// The long form of a path whose last levels may not exist yet: the longest
// existing start made long, the rest as it stands.
std::wstring longForm(const std::wstring& path) {
    std::wstring head = path, tail;
    while (!head.empty()) {
        // Without a buffer the call returns the size including the final null, or 0 when the path
        // does not exist, which sends the loop one level up.
        DWORD n = GetLongPathNameW(head.c_str(), nullptr, 0);
        if (n > 0) {
            std::wstring out(n, L'\0');
            n = GetLongPathNameW(head.c_str(), &out[0], n);
            // On success the count excludes the null and is smaller than the buffer; anything else
            // means the name changed between the two calls.
            if (n > 0 && n < out.size()) {
                out.resize(n);
                return out + tail;
            }
        }
        size_t slash = head.find_last_of(L'\\');
        // At a root such as `C:\` there is no level left to drop, and the path is returned as it
        // came.
        if (slash == std::wstring::npos || slash + 1 == head.size()) break;
        tail = head.substr(slash) + tail;
        head.resize(slash);
        // With `C:\New\Sub` and neither level existing, head becomes `C:\New` and then `C:`, with
        // the tail `\New\Sub`. A bare `C:` would mean the drive's current folder, so it gets its
        // backslash back and the tail gives up its own, leaving `C:\` and `New\Sub`.
        if (head.size() == 2 && head[1] == L':') head += L'\\', tail.erase(0, 1);
    }
    return path;
}

// The path a handle opened on the name itself (a link not followed) leads
// to, without the \\?\ prefix; none when it cannot be opened or asked.
std::optional<std::wstring> finalPath(const std::wstring& path) {
    ::win32::FileHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                         nullptr));
    if (!file) return std::nullopt;
    std::wstring out(1024, L'\0');
    // The first attempt fits most paths. When it does not, the call returns the size it needs, the
    // buffer grows to that, and the second attempt fills it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        DWORD n = GetFinalPathNameByHandleW(file.get(), &out[0], DWORD(out.size()), VOLUME_NAME_DOS);
        if (n == 0) return std::nullopt;
        if (n < out.size()) {
            out.resize(n);
            // `\\?\UNC\server\share` keeps `\server\share` from position 7 and gets one more
            // backslash, giving `\\server\share`. This test must come before the next one, whose
            // shorter prefix matches such paths too.
            if (out.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\" + out.substr(7);
            if (out.compare(0, 4, L"\\\\?\\") == 0) return out.substr(4);
            return out;
        }
        out.assign(n + 1, L'\0');
    }
    return std::nullopt;
}

// Compares without regard to case and independently of the user's language, as file names need; a
// language-aware comparison could treat different names as equal.
bool sameText(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

Win32Platform::Win32Platform(HMODULE module, HWND owner)
    : module_(module), owner_(owner), context_(module, IDR_MANIFEST) {}

// The attributes are those of the name itself, so a link whose target is gone still counts as
// existing.
bool Win32Platform::exists(const std::string& path) {
    return GetFileAttributesW(Utf8ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Win32Platform::isFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesW(Utf8ToWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32Platform::isLink(const std::string& path) {
    // The long, full form is needed because finalPath answers in long names: `PROGRA~1` would
    // differ from its own final name and pass for a link.
    std::wstring wide = Utf8ToWide(fullPath(path));
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
    // A link the system does not show as one (Wine's file links) still
    // leads elsewhere: opened without following, the name must name
    // itself, in the folder it lies in.
    size_t slash = wide.find_last_of(L'\\');
    // A root has no name after its last backslash, so there is nothing to compare.
    if (slash == std::wstring::npos || slash + 1 == wide.size()) return false;
    std::wstring parent = wide.substr(0, slash);
    if (parent.size() == 2 && parent[1] == L':') parent += L'\\';
    std::optional<std::wstring> self = finalPath(wide), where = finalPath(parent);
    // When either path cannot be opened the question stays undecided, and the name counts as no
    // link.
    if (!self || !where) return false;
    std::wstring expected = *where;
    // For `C:\App\a.txt` the parent resolves to `C:\App`, so a backslash is added before `a.txt`;
    // a parent that is a root, `C:\`, already ends in one.
    if (expected.empty() || expected.back() != L'\\') expected += L'\\';
    return !sameText(*self, expected + wide.substr(slash + 1));
}

// Returns at most maxBytes; a longer file comes back cut, with no sign of it, so a caller that
// must notice has to ask for one byte more than it accepts. An empty file gives an empty string,
// which differs from nullopt for a folder or a failure.
std::optional<std::string> Win32Platform::readFile(const std::string& path, size_t maxBytes) {
    if (isFolder(path)) return std::nullopt;
    File file(_wfopen(Utf8ToWide(path).c_str(), L"rb"));
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    while (bytes.size() < maxBytes) {
        // With maxBytes 5000 the loop asks for 4096 bytes and then for 904, so the limit is never
        // passed.
        size_t n = fread(buffer, 1, std::min(sizeof buffer, maxBytes - bytes.size()), file.get());
        if (n == 0) break;
        bytes.append(buffer, n);
    }
    // fread returns 0 both at the end and on an error; without this check a half-read file would
    // pass for a whole one.
    if (ferror(file.get())) return std::nullopt;
    return bytes;
}

bool Win32Platform::writeFile(const std::string& path, const std::string& text) { return writeText(path, text, L"w"); }

bool Win32Platform::appendFile(const std::string& path, const std::string& text) { return writeText(path, text, L"a"); }

bool Win32Platform::copyFile(const std::string& from, const std::string& to) {
    // FALSE lets an existing target be overwritten.
    return CopyFileW(Utf8ToWide(from).c_str(), Utf8ToWide(to).c_str(), FALSE) != FALSE;
}

// A name that leads elsewhere without the system's own link handling (Wine
// deletes a link's target, not the link) is never deleted: only a name
// that is a plain file or folder, or a real reparse point, is.
namespace {

bool safeToDelete(Win32Platform& platform, const std::string& path) {
    DWORD attributes = GetFileAttributesW(Utf8ToWide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;  // the call fails by itself
    if (!platform.isLink(path)) return true;
    // A name that isLink reports may go only if it is a real reparse point and the handle, opened
    // without following it, reports the name's own path. If the handle lands elsewhere, a delete
    // could land there too.
    std::optional<std::wstring> self = finalPath(Utf8ToWide(platform.fullPath(path)));
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && self &&
           sameText(*self, Utf8ToWide(platform.fullPath(path)));
}

}  // namespace

bool Win32Platform::deleteFile(const std::string& path) {
    if (!safeToDelete(*this, path)) {
        // No system call has failed at this point, so the error is set by hand for a caller that
        // asks GetLastError why.
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return DeleteFileW(Utf8ToWide(path).c_str()) != FALSE;
}

bool Win32Platform::createFolder(const std::string& path) {
    return CreateDirectoryW(Utf8ToWide(path).c_str(), nullptr) != FALSE;
}

bool Win32Platform::removeFolder(const std::string& path) {
    if (!safeToDelete(*this, path)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // The system removes only an empty folder, so the contents must go first.
    return RemoveDirectoryW(Utf8ToWide(path).c_str()) != FALSE;
}

// Returns bare names without the folder, in the order the system finds them. An empty list can
// mean an empty folder or one that cannot be searched.
std::vector<std::string> Win32Platform::listFolder(const std::string& path) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Utf8ToWide(path + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(WideToUtf8(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

std::string Win32Platform::currentFolder() {
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    if (n == 0) return std::string();
    std::wstring path(n, L'\0');
    n = GetCurrentDirectoryW(n, &path[0]);
    // If the current folder changed to a longer one between the two calls, n is not smaller than
    // the buffer and the result is empty instead of cut short.
    path.resize(n < path.size() ? n : 0);
    return WideToUtf8(path);
}

bool Win32Platform::setCurrentFolder(const std::string& path) {
    return SetCurrentDirectoryW(Utf8ToWide(path).c_str()) != FALSE;
}

std::string Win32Platform::windowsFolder() {
    wchar_t path[MAX_PATH];
    UINT n = GetWindowsDirectoryW(path, MAX_PATH);
    // A count of MAX_PATH or more is the size needed, not a length, so it takes the fallback just
    // as a failure does.
    return n > 0 && n < MAX_PATH ? WideToUtf8(std::wstring(path, n)) : std::string("C:\\Windows");
}

// Resolves a relative path against the current folder, so the result depends on any earlier
// setCurrentFolder. The path need not exist: longForm expands short names in the part that does.
// On failure the path comes back unchanged, so a caller cannot take the result as proof of a full
// path.
std::string Win32Platform::fullPath(const std::string& path) {
    std::wstring wide = Utf8ToWide(path);
    DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(wide.c_str(), n, &full[0], nullptr);
    if (n == 0 || n >= full.size()) return path;
    full.resize(n);
    return WideToUtf8(longForm(full));
}

bool Win32Platform::moveFile(const std::string& from, const std::string& to) {
    // With no flags the move fails when the target exists, and a file is not moved to another
    // volume.
    return MoveFileExW(Utf8ToWide(from).c_str(), Utf8ToWide(to).c_str(), 0) != FALSE;
}

// An empty `to` becomes a null target, which asks the system to delete `from` at the next restart.
// Replacing is requested only when there is a target. The system keeps these requests in a
// machine-wide list, so the call needs administrator rights.
bool Win32Platform::moveAtRestart(const std::string& from, const std::string& to) {
    DWORD flags = MOVEFILE_DELAY_UNTIL_REBOOT | (to.empty() ? 0 : MOVEFILE_REPLACE_EXISTING);
    std::wstring target = Utf8ToWide(to);
    return MoveFileExW(Utf8ToWide(from).c_str(), to.empty() ? nullptr : target.c_str(), flags) != FALSE;
}

std::optional<uint64_t> Win32Platform::fileVersion(const std::string& path) {
    std::vector<char> block = versionBlock(path);
    if (block.empty()) return std::nullopt;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT size = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &size) || size < sizeof *info)
        return std::nullopt;
    return uint64_t(info->dwFileVersionMS) << 32 | info->dwFileVersionLS;
}

bool Win32Platform::hasVersionString(const std::string& path, const std::string& name) {
    std::vector<char> block = versionBlock(path);
    if (block.empty()) return false;
    void* value = nullptr;
    UINT size = 0;
    // Only this one string table is searched; a file that keeps its strings under another language
    // and code page gives false.
    std::wstring query = L"\\StringFileInfo\\040904b0\\" + Utf8ToWide(name);
    return VerQueryValueW(block.data(), query.c_str(), &value, &size) != FALSE;
}

// A library of the other bitness (the 32-bit Pixmoor.dll) cannot load into
// this process; 64-bit Windows registers such a library with the regsvr32
// of its WOW64 folder, as its own regsvr32 does. Its exit code is 0 when
// the export succeeded.
ExportCall Win32Platform::callWow64Export(const std::string& library, const char* exportName, unsigned long loadError) {
    ExportCall call;
    call.lastError = loadError;
    const bool unregister = std::strcmp(exportName, "DllUnregisterServer") == 0;
    // regsvr32 can register or, with /u, unregister; for any other export the original load error
    // is returned.
    if (!unregister && std::strcmp(exportName, "DllRegisterServer") != 0) return call;
    wchar_t folder[MAX_PATH];
    const UINT n = GetSystemWow64DirectoryW(folder, MAX_PATH);
    // On 32-bit Windows there is no such folder and the call gives 0, so the load error stands.
    if (n == 0 || n >= MAX_PATH) return call;
    // The quotes keep paths with blanks whole, and /s keeps regsvr32 from showing boxes of its
    // own.
    std::wstring line = L"\"" + std::wstring(folder, n) + L"\\regsvr32.exe\" /s " + (unregister ? L"/u " : L"") + L"\"" +
                        Utf8ToWide(library) + L"\"";
    line.push_back(L'\0');  // CreateProcess may write into it
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process))
        return call;
    ::win32::FileHandle thread(process.hThread), handle(process.hProcess);
    // From here on these two flags say only that regsvr32 was started; its exit code alone decides
    // the result.
    call.loaded = true;
    call.hasExport = true;
    DWORD code = 1;
    // After a timeout `code` is still 1 and is reported as such, while regsvr32 runs on. lastError
    // then holds an exit code, not a system error.
    if (WaitForSingleObject(handle.get(), Limits::selfRegisterMillis) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(handle.get(), &code) || code != 0) {
        call.result = E_FAIL;
        call.lastError = code;
    }
    return call;
}

// Fills the result stage by stage, so a caller can tell a library that did not load from one
// without the export and from one whose export failed. `library` should be a full path, since the
// altered search order is defined only for those.
ExportCall Win32Platform::callExport(const std::string& library, const char* exportName) {
    ::win32::ActivationScope scope(context_);
    ExportCall call;
    // Its own folder first, for the libraries it needs beside it.
    HMODULE module = LoadLibraryExW(Utf8ToWide(library).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        call.lastError = GetLastError();
        // This error is what a library of the other bitness gives, so the 32-bit regsvr32 gets its
        // turn before failure is reported.
        if (call.lastError == ERROR_BAD_EXE_FORMAT) return callWow64Export(library, exportName, call.lastError);
        return call;
    }
    call.loaded = true;
    using Registration = HRESULT(STDAPICALLTYPE*)();
    auto entry = reinterpret_cast<Registration>(reinterpret_cast<void*>(GetProcAddress(module, exportName)));
    if (entry) {
        call.hasExport = true;
        // Cleared so that an old error is not taken for one left by the export.
        SetLastError(0);
        call.result = entry();
        // Read before FreeLibrary, which may overwrite it.
        call.lastError = GetLastError();
    }
    FreeLibrary(module);
    return call;
}

std::string Win32Platform::systemMessage(unsigned long code) {
    std::string text = WideToUtf8(::win32::SystemMessage(code));
    if (text.empty()) {
        char number[32];
        // A code without a system text still gives something to show: 5 becomes "Error
        // 0x00000005".
        snprintf(number, sizeof number, "Error 0x%08lx", code);
        text = number;
    }
    return text;
}

// False means the program did not start, did not end in time or gave no exit code; exitCode is
// then left untouched. After a timeout the program keeps running, as only the handles are closed.
// The program is found from the command line itself, so a path with blanks must arrive quoted.
bool Win32Platform::runAndWait(const std::string& commandLine, unsigned long millis, unsigned long& exitCode) {
    std::wstring line = Utf8ToWide(commandLine);  // CreateProcess may write into it
    line.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    ::win32::FileHandle thread(process.hThread), handle(process.hProcess);
    if (WaitForSingleObject(handle.get(), millis) != WAIT_OBJECT_0) return false;
    DWORD code = 0;
    if (!GetExitCodeProcess(handle.get(), &code)) return false;
    exitCode = code;
    return true;
}

std::string Win32Platform::installerPath() {
    // The longest path the wide functions know; a name cut short is no name.
    std::wstring path;
    if (FAILED(::win32::ModulePath(module_, ::win32::kLongestPath, path))) return std::string();
    return WideToUtf8(path);
}

std::optional<std::string> Win32Platform::specialFolder(SpecialFolder which) {
    // Any value other than the two program folders means the desktop.
    int id = which == SpecialFolder::CommonPrograms ? CSIDL_COMMON_PROGRAMS
             : which == SpecialFolder::Programs     ? CSIDL_PROGRAMS
                                                    : CSIDL_DESKTOPDIRECTORY;
    LPITEMIDLIST list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(owner_, id, &list)) || !list) return std::nullopt;
    wchar_t path[MAX_PATH] = L"";
    BOOL ok = SHGetPathFromIDListW(list, path);
    CoTaskMemFree(list);  // the shell's allocator is the task allocator
    // Some shell items have no place in the file system; they count as not found.
    if (!ok || !*path) return std::nullopt;
    return WideToUtf8(path);
}

bool Win32Platform::createShellLink(const std::string& target, const std::string& link,
                                    const std::string& description) {
    ComPtr<IShellLinkW> shellLink;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(shellLink.GetAddressOf()))))
        return false;
    // `C:\App\x.exe` gives `C:\App\` as the working folder. A target without a backslash gives an
    // empty one, because npos + 1 wraps to 0.
    std::string folder = target.substr(0, target.find_last_of('\\') + 1);
    if (FAILED(shellLink->SetPath(Utf8ToWide(target).c_str())) ||
        FAILED(shellLink->SetWorkingDirectory(Utf8ToWide(folder).c_str())) ||
        FAILED(shellLink->SetDescription(Utf8ToWide(description).c_str())))
        return false;
    // The link is written through a second interface of the same object, so the settings made
    // above are what Save stores.
    ComPtr<IPersistFile> file;
    if (FAILED(shellLink.As(&file))) return false;
    return SUCCEEDED(file->Save(Utf8ToWide(link).c_str(), TRUE));
}

// Tells the shell to drop what it remembers of file types and icons; this event takes no items,
// hence the nulls.
void Win32Platform::notifyAssociationsChanged() { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); }

OsVersion Win32Platform::osVersion() {
    OSVERSIONINFOA info = ::win32::WindowsVersion();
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
        // An administrator's token holds this privilege but leaves it disabled, and a restart is
        // refused until it is enabled. If a step here fails, ExitWindowsEx is still tried, and its
        // failure is not reported.
        if (LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &privileges.Privileges[0].Luid))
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
    return MessageBoxW(owner_, Utf8ToWide(text).c_str(), Utf8ToWide(caption).c_str(), flags);
}

int Win32Platform::agreementDialog(const std::string& text) {
    ::win32::ActivationScope scope(context_);
    INT_PTR result = runAgreementDialog(module_, text);
    // The dialog's own results are positive ids; 0 and -1 mean it could not be shown, and both
    // become kDialogFailed.
    return result > 0 ? int(result) : kDialogFailed;
}

// `folder` is both the text shown at first and, after OK, the text typed. It comes back unchecked,
// so the caller has to judge it.
int Win32Platform::folderDialog(std::string& folder) {
    ::win32::ActivationScope scope(context_);
    INT_PTR result = runFolderDialog(module_, folder);
    return result > 0 ? int(result) : kDialogFailed;
}

}  // namespace installer::win32edge
