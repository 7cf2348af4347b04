#include "tools/tiplines.h"

#include "shellext/settings.h"
#include "shellext/tiptext.h"

namespace tool {

std::string Printable(const std::string& text, bool keepLineFeeds) {
    std::string out = text;
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 && !(keepLineFeeds && c == '\n') && c != '\t') || u == 0x7F) c = '?';
    }
    return out;
}

std::vector<std::pair<const char*, const std::string*>> TipFieldList(const shellext::TipFields& fields) {
    return {{"model", &fields.model},       {"dateTime", &fields.dateTime},
            {"exposure", &fields.exposure}, {"size", &fields.size},
            {"flash", &fields.flash},       {"focalLength", &fields.focalLength},
            {"comment", &fields.comment},   {"copyright", &fields.copyright}};
}

std::string DefaultTipText(const shellext::TipFields& fields) {
    // Without a date formatter the date shows in its slashed form, as the
    // Windows tip does for a date it cannot parse.
    shellext::TipFields shown = fields;
    shown.dateTime = shellext::FormatTipDate(fields.dateTime);
    return shellext::BuildTipText(shown, shellext::ExtensionSettings{});
}

}  // namespace tool
