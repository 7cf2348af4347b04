#include "installer/regfile.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "installer/installdata.h"
#include "installer/limits.h"

namespace installer {

namespace {

constexpr const char kPlaceholder[] = "<INSTALL_DIR>";
constexpr const char kWindowsPlaceholder[] = "<WINDOWS_DIR>";

struct RootEntry {
    const char* name;
    Root root;
};
constexpr RootEntry kRoots[] = {
    {"HKEY_CLASSES_ROOT", Root::ClassesRoot},
    {"HKEY_CURRENT_USER", Root::CurrentUser},
    {"HKEY_LOCAL_MACHINE", Root::LocalMachine},
    {"HKEY_USERS", Root::Users},
};

std::string trim(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

bool startsWith(const std::string& text, const char* prefix) { return text.compare(0, strlen(prefix), prefix) == 0; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Up to `digits` hexadecimal digits, all of the text.
std::optional<uint32_t> parseHex(const std::string& text, size_t digits) {
    if (text.empty() || text.size() > digits) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        value = value << 4 | uint32_t(d);
    }
    return value;
}

// "01,02, ff": bytes of two hexadecimal digits (one accepted) with commas.
std::optional<std::vector<uint8_t>> parseHexBytes(const std::string& text) {
    std::vector<uint8_t> bytes;
    std::string list = trim(text);
    if (list.empty()) return bytes;
    size_t start = 0;
    while (true) {
        size_t comma = list.find(',', start);
        std::optional<uint32_t> byte = parseHex(trim(list.substr(start, comma - start)), 2);
        if (!byte) return std::nullopt;
        bytes.push_back(uint8_t(*byte));
        if (comma == std::string::npos) return bytes;
        start = comma + 1;
    }
}

// A DWORD's bytes, least significant first, as the registry keeps them.
std::vector<uint8_t> dwordBytes(uint32_t number) {
    return {uint8_t(number), uint8_t(number >> 8), uint8_t(number >> 16), uint8_t(number >> 24)};
}

// The readers of the data forms: each gets the text after its prefix and
// the value with the form's type, and refuses what it cannot read.

// "text": up to the last double quote, backslash escapes undone.
bool readString(const std::string& rest, RegValue& value) {
    size_t last = rest.rfind('"');
    if (last == std::string::npos) return false;
    std::string text = unescapeString(rest.substr(0, last));
    value.data.assign(text.begin(), text.end());
    value.data.push_back(0);
    return true;
}

bool readHexDword(const std::string& rest, RegValue& value) {
    std::optional<uint32_t> number = parseHex(trim(rest), 8);
    if (!number) return false;
    value.data = dwordBytes(*number);
    return true;
}

bool readHexList(const std::string& rest, RegValue& value) {
    std::optional<std::vector<uint8_t>> bytes = parseHexBytes(rest);
    if (!bytes) return false;
    value.data = std::move(*bytes);
    return true;
}

// "N):list", N the type in hexadecimal.
bool readTypedHexList(const std::string& rest, RegValue& value) {
    size_t close = rest.find(')');
    if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':') return false;
    std::optional<uint32_t> type = parseHex(rest.substr(0, close), 8);
    if (!type) return false;
    value.type = *type;
    return readHexList(rest.substr(close + 2), value);
}

// A signed decimal number and nothing else; past 32 bits it saturates.
bool readDecimal(const std::string& rest, RegValue& value) {
    size_t first = !rest.empty() && (rest[0] == '+' || rest[0] == '-') ? 1 : 0;
    if (first == rest.size()) return false;
    for (size_t i = first; i < rest.size(); ++i)
        if (!isdigit(static_cast<unsigned char>(rest[i]))) return false;
    value.data = dwordBytes(uint32_t(parseDecimal(rest)));
    return true;
}

// The data forms a value line may hold, told apart by how the data starts.
struct DataForm {
    const char* prefix;
    uint32_t type;
    bool list;  // a hexadecimal list, which may go on over lines
    bool (*read)(const std::string& rest, RegValue& value);
};
constexpr DataForm kDataForms[] = {
    {"\"", reg::kSz, false, readString},
    {"dword:", reg::kDword, false, readHexDword},
    {"hex:", reg::kBinary, true, readHexList},
    {"hex(", reg::kNone, true, readTypedHexList},  // the type is the list's N
    // The installer's own short form; the empty prefix takes whatever is left, so it comes last.
    {"", reg::kDword, false, readDecimal},
};

// The form of trimmed data: the first whose prefix it starts with.
const DataForm& dataForm(const std::string& data) {
    for (const DataForm& form : kDataForms)
        if (startsWith(data, form.prefix)) return form;
    return kDataForms[std::size(kDataForms) - 1];
}

std::optional<RegValue> parseData(const std::string& rawData) {
    std::string data = trim(rawData);
    const DataForm& form = dataForm(data);
    RegValue value{form.type, {}};
    if (!form.read(data.substr(strlen(form.prefix)), value)) return std::nullopt;
    return value;
}

// A string value writes back as "text" only when reading that text gives the
// same bytes: one terminator at the end, none inside, no line breaks, and
// plain ASCII, which every code page reads alike (the rest goes as hex(1)).
bool plainString(const RegValue& value) {
    if (value.type != reg::kSz || value.data.empty() || value.data.back() != 0) return false;
    for (size_t i = 0; i + 1 < value.data.size(); ++i) {
        uint8_t c = value.data[i];
        if (c == 0 || c == '\r' || c == '\n' || c >= 0x80) return false;
    }
    return true;
}

// Where the data of a value line starts (after its "="), and its name;
// npos when it is no value line.
size_t dataStart(const std::string& line, std::string* name) {
    size_t equals;
    if (lineKind(line) == LineKind::NamedValue) {
        // The name runs to the first double quote not escaped by a backslash.
        size_t close = 1;
        while (close < line.size() && line[close] != '"') close += line[close] == '\\' ? 2 : 1;
        if (close >= line.size()) return std::string::npos;
        if (name) *name = unescapeString(line.substr(1, close - 1));
        equals = line.find_first_not_of(" \t", close + 1);
    } else if (lineKind(line) == LineKind::DefaultValue) {
        equals = line.find_first_not_of(" \t", 1);
    } else {
        return std::string::npos;
    }
    if (equals == std::string::npos || line[equals] != '=') return std::string::npos;
    return equals + 1;
}

}  // namespace

std::optional<Root> rootFromName(const std::string& name) {
    for (const RootEntry& entry : kRoots)
        if (name == entry.name) return entry.root;
    return std::nullopt;
}

const char* rootName(Root root) {
    for (const RootEntry& entry : kRoots)
        if (entry.root == root) return entry.name;
    return "";
}

std::optional<KeyPath> parseKeyText(const std::string& text) {
    size_t slash = text.find('\\');
    if (slash == std::string::npos) return std::nullopt;
    std::optional<Root> root = rootFromName(text.substr(0, slash));
    if (!root) return std::nullopt;
    // An empty path would name the root itself, and deleting it the whole hive.
    std::string path = text.substr(slash + 1);
    if (path.empty() || path[0] == '\\') return std::nullopt;
    return KeyPath{*root, path};
}

std::string keyText(const KeyPath& key) { return std::string(rootName(key.root)) + "\\" + key.path; }

bool outsideCurrentUser(const std::string& keyText) { return !startsWith(keyText, "HKEY_CURRENT_USER"); }

LineKind lineKind(const std::string& line) {
    if (line.empty()) return LineKind::Other;
    if (line[0] == '[') return line.size() > 1 && line[1] == '-' ? LineKind::DeletedKey : LineKind::Key;
    if (line[0] == '"') return LineKind::NamedValue;
    if (line[0] == '@') return LineKind::DefaultValue;
    return LineKind::Other;
}

std::string keyOfLine(const std::string& line) {
    size_t start = lineKind(line) == LineKind::DeletedKey ? 2 : 1;
    // The last character is the closing bracket, whatever it is.
    if (line.size() <= start) return std::string();
    return line.substr(start, line.size() - start - 1);
}

std::optional<ValueLine> parseValueLine(const std::string& line) {
    ValueLine result;
    size_t data = dataStart(line, &result.name);
    if (data == std::string::npos) return std::nullopt;
    std::string text = line.substr(data);
    if (trim(text) == "-") {
        result.remove = true;
        return result;
    }
    std::optional<RegValue> value = parseData(text);
    if (!value) return std::nullopt;
    result.value = std::move(*value);
    return result;
}

std::string escapeString(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

std::string unescapeString(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            if (++i == text.size()) break;
        }
        out += text[i];
    }
    return out;
}

std::string placeholderText(const std::string& folder) {
    std::string out;
    for (char c : folder) {
        out += c;
        if (c == '\\') out += '\\';
    }
    return out;
}

namespace {

std::string replaceEvery(const std::string& line, const char* placeholder, const std::string& replacement) {
    std::string out;
    size_t start = 0, found;
    const size_t length = strlen(placeholder);
    while ((found = line.find(placeholder, start)) != std::string::npos) {
        out.append(line, start, found - start);
        out += replacement;
        start = found + length;
    }
    out.append(line, start, std::string::npos);
    return out;
}

}  // namespace

std::string replacePlaceholder(const std::string& line, const std::string& replacement) {
    return replaceEvery(line, kPlaceholder, replacement);
}

std::string replaceWindowsPlaceholder(const std::string& line, const std::string& replacement) {
    return replaceEvery(line, kWindowsPlaceholder, replacement);
}

std::string fillPlaceholders(const std::string& line, const std::string& folderText, const std::string& windowsText) {
    return replacePlaceholder(replaceWindowsPlaceholder(line, windowsText), folderText);
}

std::vector<std::string> registryLines(const std::string& text) {
    std::vector<std::string> physical;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Every carriage return at the end: a line reads the same again
        // from the installed copy, which ends it with a line feed alone.
        while (!line.empty() && line.back() == '\r') line.pop_back();
        physical.push_back(std::move(line));
        start = end + 1;
    }
    std::vector<std::string> lines;
    for (size_t i = 0; i < physical.size(); ++i) {
        std::string line = physical[i];
        size_t data = dataStart(line, nullptr);
        bool hex = data != std::string::npos && dataForm(trim(line.substr(data))).list;
        while (hex && !line.empty() && trim(line).back() == '\\' && i + 1 < physical.size()) {
            line = trim(line);
            line.pop_back();
            line += trim(physical[++i]);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string formatValueLine(const std::string& name, const RegValue& value) {
    std::string line = name.empty() ? "@=" : "\"" + escapeString(name) + "\"=";
    if (plainString(value)) {
        std::string text(value.data.begin(), value.data.end() - 1);
        return line + "\"" + escapeString(text) + "\"\n";
    }
    char buffer[32];
    if (value.type == reg::kDword && value.data.size() == 4) {
        uint32_t number = uint32_t(value.data[0]) | uint32_t(value.data[1]) << 8 | uint32_t(value.data[2]) << 16 |
                          uint32_t(value.data[3]) << 24;
        snprintf(buffer, sizeof buffer, "dword:%08x\n", unsigned(number));
        return line + buffer;
    }
    if (value.type == reg::kBinary) {
        line += "hex:";
    } else {
        snprintf(buffer, sizeof buffer, "hex(%x):", unsigned(value.type));
        line += buffer;
    }
    // Long lists go on over lines, so every line stays short.
    size_t column = line.size();
    for (size_t i = 0; i < value.data.size(); ++i) {
        snprintf(buffer, sizeof buffer, "%02x", unsigned(value.data[i]));
        line += buffer;
        column += 2;
        if (i + 1 < value.data.size()) {
            line += ',';
            ++column;
            if (column >= Limits::hexListColumn) {
                line += "\\\n  ";
                column = 2;
            }
        }
    }
    return line + "\n";
}

std::string formatRemovedValueLine(const std::string& name) {
    return (name.empty() ? std::string("@") : "\"" + escapeString(name) + "\"") + "=-\n";
}

}  // namespace installer
