// The user at the keyboard, for the installer's Wine tests:
//
//   installer_driver drive [TITLE=ACTION[;ACTION...]]... -- COMMAND LINE
//       starts the command line and answers its windows (dialogs and message
//       boxes, class #32770) in order: each window takes the first unused
//       rule whose TITLE is its caption (or "*"). Actions:
//         click:TEXT   presses the button of that text (BM_CLICK)
//         escape       the Escape key, through SendInput
//         close        the close box (WM_SYSCOMMAND SC_CLOSE)
//         type:TEXT    types TEXT into the window's edit control, replacing it
//         kill         ends the program at once, as a crash or a user's task
//                      manager would, while the window is still open
//         open:BUTTON:ACTION  presses BUTTON, answers the dialog it opens with
//                      ACTION (printed like the others) and waits until it closes
//       Prints one line per window, `window "CAPTION" "TEXT"`, and exits
//       with the program's exit code; 90 for a window no rule answers, 91
//       when the program does not end in time.
//   installer_driver link FILE.lnk        prints the shortcut's target
//   installer_driver hold FILE FLAGFILE   keeps FILE open for reading only, until FLAGFILE exists
//   installer_driver load FILE FLAGFILE   keeps the library FILE loaded, as a shell keeps it, until FLAGFILE exists
//   installer_driver run SECONDS -- COMMAND LINE
//                                         starts the command line as given and waits for it, answering
//                                         nothing; prints "exit CODE" and exits with it, 91 when it
//                                         does not end in time
//   installer_driver setup NAME...        a setup program with its own file list: loads
//                                         Nestlow.dll from the current folder, calls Install
//   installer_driver samples FOLDER       writes sample NEF files made by the fixture writer
//   installer_driver resources FILE [ID]  prints a module's version block and manifest ID (3)
//   installer_driver attributes FILE      prints how the system shows a name: file or folder, and link
//
// Arguments and window texts are UTF-8 here (the driver reads its wide
// command line), so folders of any script can be typed and read back. A
// program's windows include those of the programs it starts.
#include <windows.h>
#include <shlobj.h>
#include <shellapi.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <wrl/client.h>

#include "fixtures/fixtures.h"
#include "win32/handles.h"
#include "win32/widetext.h"

namespace {

// The program drive started, for the kill action.
HANDLE drivenProcess = nullptr;

struct Rule {
    std::string title;
    std::vector<std::string> actions;
    bool used = false;
};

std::string windowText(HWND window) {
    wchar_t text[4096] = L"";
    GetWindowTextW(window, text, 4096);
    return win32::WideToUtf8(text);
}

std::string className(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string withoutAmpersands(std::string text) {
    std::string out;
    for (char c : text)
        if (c != '&') out += c;
    return out;
}

std::vector<HWND> children(HWND parent) {
    std::vector<HWND> found;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The static texts of a dialog, joined: a message box's message.
std::string staticTexts(HWND dialog) {
    std::string text;
    for (HWND child : children(dialog)) {
        if (_stricmp(className(child).c_str(), "Static") != 0) continue;
        std::string t = windowText(child);
        if (t.empty()) continue;
        if (!text.empty()) text += " | ";
        text += t;
    }
    return text;
}

std::string printable(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c != '\r') out += c;
    }
    return out;
}

void pressEscape(HWND dialog) {
    SetForegroundWindow(dialog);
    Sleep(100);
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_ESCAPE;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
}

std::vector<HWND> dialogsOf(DWORD process);
bool act(HWND dialog, const std::string& action);

// Presses a button that opens a dialog of its own, and answers that one.
bool openNested(HWND dialog, const std::string& request) {
    size_t colon = request.find(':');
    if (colon == std::string::npos || !act(dialog, "click:" + request.substr(0, colon))) return false;
    DWORD process = 0;
    GetWindowThreadProcessId(dialog, &process);
    // A busy machine opens the folder browser slowly: up to a minute.
    for (int i = 0; i < 600; ++i) {
        Sleep(100);
        for (HWND nested : dialogsOf(process)) {
            if (nested == dialog) continue;
            Sleep(300);
            printf("window \"%s\" \"%s\"\n", printable(windowText(nested)).c_str(), printable(staticTexts(nested)).c_str());
            if (!act(nested, request.substr(colon + 1))) return false;
            for (int j = 0; j < 600 && IsWindow(nested); ++j) Sleep(100);
            return !IsWindow(nested);
        }
    }
    return false;
}

bool act(HWND dialog, const std::string& action) {
    if (action.compare(0, 5, "open:") == 0) return openNested(dialog, action.substr(5));
    if (action == "escape") {
        pressEscape(dialog);
        return true;
    }
    if (action == "kill") return TerminateProcess(drivenProcess, 92) != FALSE;
    if (action == "close") {
        PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    }
    if (action.compare(0, 5, "type:") == 0) {
        for (HWND child : children(dialog)) {
            if (_stricmp(className(child).c_str(), "Edit") != 0) continue;
            SendMessageW(child, EM_SETSEL, 0, -1);
            SendMessageW(child, WM_CHAR, VK_BACK, 0);
            for (wchar_t c : win32::Utf8ToWide(action.substr(5))) SendMessageW(child, WM_CHAR, WPARAM(c), 0);
            return true;
        }
        return false;
    }
    if (action.compare(0, 6, "click:") == 0) {
        std::string wanted = action.substr(6);
        for (HWND child : children(dialog)) {
            if (_stricmp(className(child).c_str(), "Button") != 0) continue;
            if (withoutAmpersands(windowText(child)) != wanted) continue;
            PostMessageA(child, BM_CLICK, 0, 0);
            return true;
        }
        return false;
    }
    return false;
}

struct Search {
    std::set<DWORD> processes;
    std::vector<HWND> found;
};

// The process and those it started, and theirs.
std::set<DWORD> family(DWORD root) {
    std::set<DWORD> members{root};
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return members;
    std::vector<std::pair<DWORD, DWORD>> parents;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        parents.emplace_back(entry.th32ProcessID, entry.th32ParentProcessID);
    CloseHandle(snapshot);
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [id, parent] : parents)
            if (members.count(parent) && members.insert(id).second) grew = true;
    }
    return members;
}

std::vector<HWND> dialogsOf(DWORD process) {
    Search search{family(process), {}};
    EnumWindows(
        [](HWND window, LPARAM data) {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (s->processes.count(owner) && IsWindowVisible(window) && className(window) == "#32770")
                s->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Wine on a loaded machine can lose a new process before it begins
// (ERROR_INTERNAL_ERROR, nothing of the program has run): one more start
// tells whether the failure is real.
bool StartProcess(std::wstring& line, STARTUPINFOW& startup, PROCESS_INFORMATION& process) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return true;
        if (GetLastError() != ERROR_INTERNAL_ERROR) return false;
    }
    return false;
}

// Starts argv[from..] joined by spaces, passed on as given (the caller
// quotes it when needed); says why when it does not start.
bool StartCommand(int from, int argc, char** argv, PROCESS_INFORMATION& process) {
    std::string command;
    for (int i = from; i < argc; ++i) command += (command.empty() ? "" : " ") + std::string(argv[i]);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    std::wstring line = win32::Utf8ToWide(command);
    line.push_back(L'\0');
    if (StartProcess(line, startup, process)) return true;
    printf("driver: cannot start %s (%lu)\n", command.c_str(), GetLastError());
    return false;
}

int drive(int argc, char** argv) {
    std::vector<Rule> rules;
    int i = 2;
    for (; i < argc && std::string(argv[i]) != "--"; ++i) {
        std::string rule = argv[i];
        size_t equals = rule.find('=');
        if (equals == std::string::npos) return 2;
        Rule r{rule.substr(0, equals), {}};
        std::string rest = rule.substr(equals + 1);
        size_t start = 0;
        while (start <= rest.size()) {
            size_t semicolon = rest.find(';', start);
            if (semicolon == std::string::npos) semicolon = rest.size();
            r.actions.push_back(rest.substr(start, semicolon - start));
            start = semicolon + 1;
        }
        rules.push_back(r);
    }
    PROCESS_INFORMATION process = {};
    if (!StartCommand(i + 1, argc, argv, process)) return 2;
    win32::FileHandle thread(process.hThread), handle(process.hProcess);
    drivenProcess = handle.get();
    std::set<HWND> answered;
    int failure = 0;
    DWORD started = GetTickCount();
    while (WaitForSingleObject(handle.get(), 100) == WAIT_TIMEOUT) {
        if (GetTickCount() - started > 120000) {
            printf("driver: the program did not end in time\n");
            TerminateProcess(handle.get(), 91);
            return 91;
        }
        for (HWND dialog : dialogsOf(process.dwProcessId)) {
            if (answered.count(dialog)) continue;
            Sleep(300);  // let it finish drawing, as a reader would
            if (!IsWindow(dialog)) continue;
            answered.insert(dialog);
            std::string title = windowText(dialog);
            printf("window \"%s\" \"%s\"\n", printable(title).c_str(), printable(staticTexts(dialog)).c_str());
            fflush(stdout);
            Rule* rule = nullptr;
            for (Rule& r : rules)
                if (!r.used && (r.title == title || r.title == "*")) {
                    rule = &r;
                    break;
                }
            if (!rule) {
                printf("driver: no rule answers \"%s\"\n", title.c_str());
                failure = 90;
                PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
                continue;
            }
            rule->used = true;
            for (const std::string& action : rule->actions) {
                if (!act(dialog, action)) {
                    printf("driver: cannot %s in \"%s\"\n", action.c_str(), title.c_str());
                    failure = 90;
                    PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
                    break;
                }
                Sleep(100);
            }
        }
        // Forget windows that are gone: their handles may come back.
        for (auto it = answered.begin(); it != answered.end();) it = IsWindow(*it) ? std::next(it) : answered.erase(it);
    }
    DWORD code = 0;
    GetExitCodeProcess(handle.get(), &code);
    printf("exit %lu\n", code);
    return failure ? failure : int(code);
}

int resolveLink(const char* path) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Microsoft::WRL::ComPtr<IShellLinkW> link;
    Microsoft::WRL::ComPtr<IPersistFile> file;
    wchar_t target[MAX_PATH] = L"";
    wchar_t folder[MAX_PATH] = L"";
    wchar_t description[MAX_PATH] = L"";
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(link.GetAddressOf()))) ||
        FAILED(link.As(&file)) || FAILED(file->Load(win32::Utf8ToWide(path).c_str(), STGM_READ)) ||
        FAILED(link->GetPath(target, MAX_PATH, nullptr, 0))) {
        printf("driver: cannot read %s\n", path);
        return 1;
    }
    link->GetWorkingDirectory(folder, MAX_PATH);
    link->GetDescription(description, MAX_PATH);
    printf("target %s\nfolder %s\ndescription %s\n", win32::WideToUtf8(target).c_str(), win32::WideToUtf8(folder).c_str(),
           win32::WideToUtf8(description).c_str());
    return GetFileAttributesW(target) == INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

int hold(const char* path, const char* flag) {
    // As a library in use is held: others may read it, not write or delete it.
    HANDLE file = CreateFileW(win32::AnsiToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        printf("driver: cannot open %s\n", path);
        return 1;
    }
    printf("held %s\n", path);
    fflush(stdout);
    for (int i = 0; i < 1200 && GetFileAttributesW(win32::AnsiToWide(flag).c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
    CloseHandle(file);
    return 0;
}

int load(const char* path, const char* flag) {
    HMODULE library = LoadLibraryW(win32::AnsiToWide(path).c_str());
    if (!library) {
        printf("driver: cannot load %s (%lu)\n", path, GetLastError());
        return 1;
    }
    printf("held %s\n", path);
    fflush(stdout);
    for (int i = 0; i < 1200 && GetFileAttributesW(win32::AnsiToWide(flag).c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
    FreeLibrary(library);
    return 0;
}

int run(int argc, char** argv) {
    if (argc < 5 || std::string(argv[3]) != "--") return 2;
    DWORD seconds = DWORD(atoi(argv[2]));
    PROCESS_INFORMATION process = {};
    if (!StartCommand(4, argc, argv, process)) return 2;
    win32::FileHandle thread(process.hThread), handle(process.hProcess);
    if (WaitForSingleObject(handle.get(), seconds * 1000) != WAIT_OBJECT_0) {
        printf("driver: the program did not end within %lu seconds\n", seconds);
        TerminateProcess(handle.get(), 91);
        return 91;
    }
    DWORD code = 0;
    GetExitCodeProcess(handle.get(), &code);
    printf("exit %lu\n", code);  // whole: the Unix side keeps only its low byte
    return int(code);
}

int setup(int argc, char** argv) {
    HMODULE nestlow = LoadLibraryA("Nestlow.dll");
    using InstallEntry = HRESULT(CALLBACK*)(HWND, HINSTANCE, int, const char**);
    auto install = nestlow ? reinterpret_cast<InstallEntry>(reinterpret_cast<void*>(GetProcAddress(nestlow, "Install")))
                           : nullptr;
    if (!install) return 2;
    std::vector<const char*> names(argv + 2, argv + argc);
    return install(nullptr, nestlow, int(names.size()), names.data()) == S_OK ? 0 : 1;
}

int samples(const std::string& folder) {
    fixtures::NefOptions landscape;
    landscape.copyright = "Pixmoor sample";
    fixtures::NefOptions portrait = landscape;
    portrait.orientation = 6;
    portrait.order = fixtures::ByteOrder::Little;
    for (const auto& [name, options] : {std::make_pair("landscape.nef", landscape), std::make_pair("portrait.nef", portrait)}) {
        std::string path = folder + "\\" + name;
        if (!fixtures::WriteFile(path, fixtures::MakeNef(options))) return 1;
        printf("%s\n", path.c_str());
    }
    return 0;
}

int resources(const char* path, int manifestId) {
    DWORD ignored = 0, size = GetFileVersionInfoSizeA(path, &ignored);
    std::vector<char> block(size ? size : 1);
    // A program without a version block still has its manifest.
    if (!size || !GetFileVersionInfoA(path, 0, size, block.data())) size = 0;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (size && VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length) && fixed)
        printf("version %lu.%lu.%lu.%lu\n", fixed->dwFileVersionMS >> 16, fixed->dwFileVersionMS & 0xffff,
               fixed->dwFileVersionLS >> 16, fixed->dwFileVersionLS & 0xffff);
    for (const char* name : {"CompanyName", "FileDescription", "InternalName", "OriginalFilename", "ProductName"}) {
        char* value = nullptr;
        std::string query = std::string("\\StringFileInfo\\040904b0\\") + name;
        if (size && VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) && value)
            printf("%s %s\n", name, value);
    }
    HMODULE module = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HRSRC manifest = module ? FindResourceA(module, MAKEINTRESOURCEA(manifestId), MAKEINTRESOURCEA(24)) : nullptr;
    if (manifest) {
        HGLOBAL data = LoadResource(module, manifest);
        printf("manifest %.*s\n", int(SizeofResource(module, manifest)), static_cast<const char*>(LockResource(data)));
    }
    return 0;
}

int attributes(const std::string& path) {
    DWORD found = GetFileAttributesW(win32::Utf8ToWide(path).c_str());
    if (found == INVALID_FILE_ATTRIBUTES) {
        printf("missing\n");
        return 1;
    }
    printf("%s%s\n", found & FILE_ATTRIBUTE_DIRECTORY ? "folder" : "file",
           found & FILE_ATTRIBUTE_REPARSE_POINT ? " link" : "");
    return 0;
}

}  // namespace

int main() {
    setvbuf(stdout, nullptr, _IONBF, 0);
    int argc = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(win32::WideToUtf8(wide[i]));
    LocalFree(wide);
    std::vector<char*> pointers;
    for (std::string& arg : args) pointers.push_back(&arg[0]);
    pointers.push_back(nullptr);
    char** argv = pointers.data();
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "drive") return drive(argc, argv);
    if (mode == "link" && argc == 3) return resolveLink(argv[2]);
    if (mode == "hold" && argc == 4) return hold(argv[2], argv[3]);
    if (mode == "load" && argc == 4) return load(argv[2], argv[3]);
    if (mode == "run") return run(argc, argv);
    if (mode == "setup") return setup(argc, argv);
    if (mode == "samples" && argc == 3) return samples(argv[2]);
    if (mode == "attributes" && argc == 3) return attributes(argv[2]);
    if (mode == "resources" && (argc == 3 || argc == 4)) return resources(argv[2], argc == 4 ? atoi(argv[3]) : 3);
    fprintf(stderr, "usage: installer_driver drive RULES... -- COMMAND | link FILE.lnk | hold FILE FLAGFILE\n");
    return 2;
}
