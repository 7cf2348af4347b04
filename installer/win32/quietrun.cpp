/*
 * Finds where a command line's arguments start and appends one run's entry to setup.log, returning
 * false on failure.
 */
#include "installer/win32/quietrun.h"

#include <windows.h>

#include <cstdio>
#include <memory>

#include "installer/quiet.h"

namespace installer::win32edge {

namespace {

struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};

std::wstring logPath() {
    wchar_t folder[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, folder);
    // GetTempPathW gives 0 on failure and the needed size when the buffer is too small; either
    // yields an empty path, which AppendSetupLog answers with false.
    if (n == 0 || n > MAX_PATH) return std::wstring();
    return std::wstring(folder, n) + L"setup.log";
}

}  // namespace

const wchar_t* RestOfCommandLine(const wchar_t* line) {
    if (!line) return L"";
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"') ++line;
        // For `"C:\a b\setup.exe" /quiet` this steps over the closing quote; without one, the
        // line's end stands.
        if (*line) ++line;
    } else {
        while (*line && *line != L' ' && *line != L'\t') ++line;
    }
    while (*line == L' ' || *line == L'\t') ++line;
    return line;
}

bool AppendSetupLog(const std::string& heading, const std::vector<std::string>& transcript) {
    std::wstring path = logPath();
    if (path.empty()) return false;
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[32];
    snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u ", now.wYear, now.wMonth, now.wDay, now.wHour,
             now.wMinute, now.wSecond);
    std::string text = logEntry(stamp + heading, transcript);
    std::unique_ptr<FILE, FileCloser> file(_wfopen(path.c_str(), L"a"));
    if (!file) return false;
    bool ok = fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    // Closing flushes the buffer, so a full disk may show only here; release() keeps FileCloser
    // from closing twice.
    return fclose(file.release()) == 0 && ok;
}

}  // namespace installer::win32edge
