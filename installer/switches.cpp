#include "installer/switches.h"

#include <vector>

#include "installer/paths.h"

namespace installer {

const char kSetupUsage[] =
    "setup [/quiet [/dir \"FOLDER\"]]\n\n"
    "/quiet\tinstalls with no window, accepting the agreement and every default answer.\n"
    "/dir FOLDER\twith /quiet: the folder to install below (the maker's and the product's folders are made in "
    "it); without it, the default folder.\n"
    "/?\tshows this.\n\n"
    "Exit codes: 0 installed; 3010 installed, a restart finishes the installation; any other value is a failure "
    "whose reason is written to setup.log in the temporary folder.";

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

struct Word {
    std::string text;
    bool quoted = false;
};

std::vector<Word> words(const std::string& line) {
    std::vector<Word> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i == line.size()) break;
        Word word;
        bool inQuotes = false;
        for (; i < line.size() && (inQuotes || !isBlank(line[i])); ++i) {
            if (line[i] == '"') {
                inQuotes = !inQuotes;
                word.quoted = true;
            } else {
                word.text += line[i];
            }
        }
        out.push_back(word);
    }
    return out;
}

// "/name" or "-name", unquoted.
bool isSwitch(const Word& word, const char* name) {
    if (word.quoted || word.text.size() < 2 || (word.text[0] != '/' && word.text[0] != '-')) return false;
    return equalNoCase(word.text.substr(1), name);
}

}  // namespace

SetupSwitches parseSetupLine(const std::string& line) {
    SetupSwitches out;
    std::vector<Word> list = words(line);
    for (size_t i = 0; i < list.size() && out.error.empty(); ++i) {
        const Word& word = list[i];
        if (isSwitch(word, "?")) {
            out.help = true;
        } else if (isSwitch(word, "quiet")) {
            out.quiet = true;
        } else if (isSwitch(word, "dir")) {
            if (out.folder) out.error = "/dir is given twice.";
            else if (i + 1 == list.size() || list[i + 1].text.empty()) out.error = "/dir needs a folder.";
            else out.folder = list[++i].text;
        } else {
            out.error = "'" + word.text + "' is not a switch of the setup program.";
        }
    }
    // The dialog would ask for the folder: only a quiet run takes it here.
    if (out.error.empty() && out.folder && !out.quiet) out.error = "/dir is for a quiet installation (/quiet).";
    return out;
}

RemovalSwitches parseRemovalLine(const std::string& line) {
    RemovalSwitches out;
    size_t begin = 0;
    while (begin < line.size() && isBlank(line[begin])) ++begin;
    size_t end = begin;
    while (end < line.size() && !isBlank(line[end])) ++end;
    std::string first = line.substr(begin, end - begin);
    if (first.size() > 1 && (first[0] == '/' || first[0] == '-') && equalNoCase(first.substr(1), "quiet")) {
        out.quiet = true;
        while (end < line.size() && isBlank(line[end])) ++end;
        out.folderLine = line.substr(end);
    } else {
        out.folderLine = line.substr(begin);
    }
    return out;
}

}  // namespace installer
