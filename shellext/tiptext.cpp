/*
 * Joins the formatted fields into one tip text in a fixed order, filtered by the settings.
 * BuildTipText adds dateTime as it stands, so a date reshaped by FormatTipDate has to be in the
 * fields beforehand.
 */
#include "shellext/tiptext.h"

namespace shellext {

namespace {

void AddLine(std::string& tip, const std::string& line) {
    if (!tip.empty()) tip += '\n';
    tip += line;
}

}  // namespace

std::string BuildTipText(const TipFields& fields, const ExtensionSettings& settings) {
    std::string tip;
    if (settings.showSize && !fields.size.empty()) AddLine(tip, fields.size);
    if (settings.showDate && !fields.dateTime.empty()) AddLine(tip, fields.dateTime);
    if (settings.showExposure && !fields.exposure.empty()) AddLine(tip, fields.exposure);
    // Focal length continues the last line instead of starting one, here before any flash text, or
    // after it when showFlash is set.
    if (settings.showFocalLength && !settings.showFlash) tip += " " + fields.focalLength;
    if (settings.showFlash && !fields.flash.empty()) AddLine(tip, fields.flash);
    if (settings.showFocalLength && settings.showFlash) tip += " " + fields.focalLength;
    if (settings.showCopyright && !fields.copyright.empty()) AddLine(tip, fields.copyright);
    if (settings.showComment && !fields.comment.empty()) AddLine(tip, fields.comment);
    if (settings.showModel && !fields.model.empty()) AddLine(tip, fields.model);
    return tip;
}

std::string DateWithSlashes(const std::string& text) {
    std::string slashed = text;
    // Only the date's two colons change: 2005:06:15 14:03:27 becomes 2005/06/15 14:03:27.
    int left = 2;
    for (char& c : slashed) {
        if (left == 0) break;
        if (c == ':') {
            c = '/';
            --left;
        }
    }
    return slashed;
}

std::string FormatTipDate(const std::string& text, const DateFormatter& formatter) {
    std::string slashed = DateWithSlashes(text);
    std::string formatted;
    // When the formatter is unset or returns false, the slashed text is the result.
    if (formatter && formatter(slashed, formatted)) return formatted;
    return slashed;
}

}  // namespace shellext
