// Files and folders by UTF-16 names, for the tests of names outside any
// ANSI code page: a Chinese, a Greek and a name with a character past the
// Basic Multilingual Plane, in a folder named in Cyrillic.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "fixtures/tiff_builder.h"

namespace testsupport {

inline const std::vector<std::wstring>& ScriptNames() {
    static const std::vector<std::wstring> names = {L"\x5199\x771F.nef",                                // 写真
                                                    L"\x0395\x03BB\x03BB\x03B7\x03BD\x03B9\x03BA\x03AC.nef",  // Ελληνικά
                                                    L"\xD83D\xDCF7 shot.nef"};                      // 📷 shot
    return names;
}

inline const wchar_t kScriptFolder[] = L"\x0444\x043E\x0442\x043E";  // фото

// A folder below the temporary folder (check-<process>\<name>), removed at
// the end with what Write put there. Names past MAX_PATH are written in
// the "\\?\" form.
class WideFolder {
public:
    explicit WideFolder(const std::wstring& name = kScriptFolder) {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        path_ = std::wstring(temp) + L"check-" + std::to_wstring(GetCurrentProcessId());
        Make(path_);
        path_ += L"\\" + name;
        Make(path_);
    }
    ~WideFolder() {
        for (auto it = files_.rbegin(); it != files_.rend(); ++it) DeleteFileW(Long(*it).c_str());
        for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) RemoveDirectoryW(Long(*it).c_str());
    }
    WideFolder(const WideFolder&) = delete;
    WideFolder& operator=(const WideFolder&) = delete;

    const std::wstring& path() const { return path_; }

    // A folder below this one, levels deep, each level a long name: names
    // in it are longer than MAX_PATH.
    std::wstring Deep(int levels) {
        std::wstring at = path_;
        for (int i = 0; i < levels; ++i) {
            at += L"\\" + std::wstring(90, wchar_t(L'\x0430' + i));  // а, б, ...
            Make(at);
        }
        return at;
    }

    // Writes bytes to folder\name; the full name, or "" when it could not.
    std::wstring Write(const std::wstring& name, const fixtures::Bytes& bytes, const std::wstring& folder = L"") {
        const std::wstring file = (folder.empty() ? path_ : folder) + L"\\" + name;
        HANDLE h = CreateFileW(Long(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        if (h == INVALID_HANDLE_VALUE) return L"";
        DWORD written = 0;
        const bool ok = WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
        CloseHandle(h);
        files_.push_back(file);
        return ok ? file : L"";
    }

private:
    static std::wstring Long(const std::wstring& full) {
        return full.size() < MAX_PATH ? full : L"\\\\?\\" + full;
    }
    void Make(const std::wstring& folder) {
        if (CreateDirectoryW(Long(folder).c_str(), nullptr)) folders_.push_back(folder);
    }

    std::wstring path_;
    std::vector<std::wstring> files_;
    std::vector<std::wstring> folders_;
};

}  // namespace testsupport
