#include "installer/context.h"

#include "installer/limits.h"
#include "installer/messages.h"
#include "installer/paths.h"

namespace installer {

std::string formatMessage(const char* format, const std::string& a1, const std::string& a2, size_t chars) {
    if (chars == 0) chars = Limits::messageChars;
    std::string out;
    int used = 0;
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            // The first %s takes a1 and later ones a2; inserted text is not scanned again, so
            // percent signs in it stay.
            out += used++ == 0 ? a1 : a2;
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            out += '%';
            ++p;
        } else {
            out += *p;
        }
    }
    // One character is left for the terminator: 64 chars keep at most 63.
    if (out.size() > chars - 1) out.resize(chars - 1);
    return out;
}

bool Context::readInstallData() {
    data = InstallData();
    std::optional<std::string> bytes = platform.readFile(kInstallDataName, Limits::installDataBytes);
    if (!bytes) return false;
    std::optional<InstallData> read = parseInstallData(*bytes);
    if (!read) return false;
    data = *read;
    return true;
}

bool Context::loadInstallData() {
    if (!readInstallData()) {
        showError(text::kNoInstallData);
        return false;
    }
    // The names become folders and the Start-menu folder: one that is not a
    // single plain name would lead somewhere else.
    for (const std::string& name : {data.companyName, data.productName}) {
        if (usableName(name)) continue;
        std::string shown = name;
        // The cast keeps bytes from 0x80 up, negative where char is signed, from passing for
        // control characters.
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
        showError(text::kUnusableName, shown);
        return false;
    }
    return true;
}

int Context::showError(const char* format, const std::string& a1, const std::string& a2) {
    if (!firstError) firstError = format;
    std::string title = formatMessage(text::kErrorTitle, data.companyName, data.productName, Limits::titleChars);
    return platform.messageBox(formatMessage(format, a1, a2), title, Box::Error);
}

int Context::inform(const char* format, const std::string& product, Box kind) {
    return platform.messageBox(formatMessage(format, product), data.companyName, kind);
}

}  // namespace installer
