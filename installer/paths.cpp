#include "installer/paths.h"

#include <cctype>

#include "installer/limits.h"

namespace installer {

bool equalNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string fileName(const std::string& path) {
    size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string extension(const std::string& path) {
    std::string name = fileName(path);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string cutAtLastDot(const std::string& text) {
    size_t dot = text.find_last_of('.');
    return dot == std::string::npos ? text : text.substr(0, dot);
}

std::string parentFolder(const std::string& path) {
    size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string withoutTrailingSlash(std::string path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

bool isFullPath(const std::string& path) {
    if (path.size() >= 3 && isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && path[2] == '\\')
        return true;
    return path.size() > 2 && path[0] == '\\' && path[1] == '\\';
}

bool fitsPath(const std::string& path) { return path.size() < Limits::pathChars; }

bool isInside(const std::string& path, const std::string& folder) {
    std::string prefix = withoutTrailingSlash(folder) + "\\";
    return path.size() > prefix.size() && equalNoCase(path.substr(0, prefix.size()), prefix);
}

std::string folderArgument(const std::string& commandLine) {
    size_t begin = 0, end = commandLine.size();
    while (begin < end && isspace(static_cast<unsigned char>(commandLine[begin]))) ++begin;
    while (end > begin && isspace(static_cast<unsigned char>(commandLine[end - 1]))) --end;
    if (end - begin >= 2 && commandLine[begin] == '"' && commandLine[end - 1] == '"') {
        ++begin;
        --end;
    }
    return commandLine.substr(begin, end - begin);
}

}  // namespace installer
