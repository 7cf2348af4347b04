/*
 * Works on paths purely as text: nothing here asks the disk, keeps state or needs a call before
 * another. foldPath brings a path to one spelling, and isInside folds both its arguments with it
 * before comparing them through equalNoCase. namesFolder searches free text instead and therefore
 * compares the folder as given, without folding.
 */
#include "installer/paths.h"

#include <cctype>
#include <cstring>
#include <vector>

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

// Only the name is searched, so a dot in a folder does not count: "C:\a.b\file" has no extension.
std::string extension(const std::string& path) {
    std::string name = fileName(path);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Searches the whole text, unlike extension: "C:\a.b\file" becomes "C:\a", so a name without a dot
// should not come with its folders.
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

// Splits off the root, then collects the levels in a stack that ".." pops. "C:/A/./B/../C." has
// the root "C:" and the levels A, B (popped again) and C, which gives "C:\A\C".
std::string foldPath(const std::string& raw) {
    std::string path = raw;
    for (char& c : path)
        if (c == '/') c = '\\';
    // The part ".." cannot climb above: "C:" or "\\server\share".
    std::string root;
    size_t start = 0;
    if (path.size() >= 2 && path[1] == ':') {
        root = path.substr(0, 2);
        start = 2;
    } else if (path.compare(0, 2, "\\\\") == 0) {
        size_t server = path.find('\\', 2);
        size_t share = server == std::string::npos ? std::string::npos : path.find('\\', server + 1);
        root = path.substr(0, share);
        // Without a level below the share the walk starts at the end, meets one empty part and
        // leaves the list empty.
        start = share == std::string::npos ? path.size() : share;
    }
    bool absolute = !root.empty() ? start < path.size() && path[start] == '\\' : !path.empty() && path[0] == '\\';
    if (root.size() > 2) absolute = true;
    std::vector<std::string> parts;
    while (start <= path.size()) {
        size_t slash = path.find('\\', start);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(start, slash - start);
        // "." and ".." are kept from the trimming, which would empty them and lose their meaning.
        if (part != "." && part != "..") {
            while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
        }
        if (part == "..") {
            // A relative path keeps the ".." it cannot resolve, as in "..\..\x"; an absolute one
            // drops it at the root.
            if (!parts.empty() && parts.back() != "..") parts.pop_back();
            else if (!absolute) parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string out = root;
    if (absolute) out += "\\";
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
    // A bare share ends without a backslash, while "C:\" keeps its own, because "C:" alone means
    // the current folder of that drive.
    if (root.size() > 2 && parts.empty()) out.pop_back();
    return out;
}

bool isInside(const std::string& path, const std::string& folder) {
    std::string inner = foldPath(path);
    // The closing backslash stops "C:\A\Pixmoor2" from counting as inside "C:\A\Pixmoor".
    // Stripping first keeps a drive root from ending in two.
    std::string prefix = withoutTrailingSlash(foldPath(folder)) + "\\";
    return inner.size() > prefix.size() && equalNoCase(inner.substr(0, prefix.size()), prefix);
}

bool namesFolder(const std::string& text, const std::string& folder) {
    const std::string wanted = withoutTrailingSlash(folder);
    if (wanted.empty() || text.size() < wanted.size()) return false;
    // A failed place does not end the search: in "C:\A\Pixmoor2;C:\A\Pixmoor" the match at 0 is
    // followed by "2" and passed over, the one at 14 counts.
    for (size_t at = 0; at + wanted.size() <= text.size(); ++at) {
        if (!equalNoCase(text.substr(at, wanted.size()), wanted)) continue;
        unsigned char before = at ? static_cast<unsigned char>(text[at - 1]) : ' ';
        size_t end = at + wanted.size();
        char after = end < text.size() ? text[end] : '\0';
        // Bytes from 0x80 belong to letters outside ASCII in UTF-8, so they count as name
        // characters too.
        if (isalnum(before) || before == '\\' || before >= 0x80) continue;
        if (after == '\0' || strchr("\\/\";,", after)) return true;
    }
    return false;
}

bool usableName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || strchr("\\/:*?\"<>|", c)) return false;
    return name.back() != '.' && name.back() != ' ';
}

std::string folderArgument(const std::string& commandLine) {
    size_t begin = 0, end = commandLine.size();
    while (begin < end && isspace(static_cast<unsigned char>(commandLine[begin]))) ++begin;
    while (end > begin && isspace(static_cast<unsigned char>(commandLine[end - 1]))) --end;
    // The length test keeps a lone quote from serving as both ends. Blanks inside the quotes stay.
    if (end - begin >= 2 && commandLine[begin] == '"' && commandLine[end - 1] == '"') {
        ++begin;
        --end;
    }
    return commandLine.substr(begin, end - begin);
}

}  // namespace installer
