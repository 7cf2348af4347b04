/*
 * Pins down the exact text of the info tip, first on fields filled in by hand and at the end on a
 * generated NEF. BuildTipText joins the fields that the settings allow, and the tests compare the
 * whole string, so line order, separators and trailing blanks all count. Dates are turned into
 * their shown form by FormatTipDate before the text is built, so a caller has to go through
 * ExtractTipFields, FormatTipDate and BuildTipText in that order.
 */
#include "shellext/tiptext.h"

#include <gtest/gtest.h>

#include "fixtures/fixtures.h"

namespace {

using shellext::BuildTipText;
using shellext::DateWithSlashes;
using shellext::ExtensionSettings;
using shellext::FormatTipDate;
using shellext::TipFields;

// Fills every field the cases look at, so a part missing from a result is due to a setting or to a
// field the case cleared.
TipFields Example() {
    TipFields f;
    f.model = "NIKON D70";
    f.dateTime = "2005/06/15 14:03:27";
    f.exposure = "1/250s f5.6 ISO 200";
    f.size = "3008 X 2000 12 bps";
    f.flash = "No Flash";
    f.focalLength = "50mm";
    f.comment = "word";
    f.copyright = "Someone";
    return f;
}

// Clears each switch by hand, since a default-constructed ExtensionSettings already shows most
// parts; a case can then turn on just what it names.
ExtensionSettings AllOff() {
    ExtensionSettings s;
    s.showModel = s.showDate = s.showExposure = s.showSize = false;
    s.showFlash = s.showFocalLength = s.showComment = s.showCopyright = false;
    return s;
}

TEST(BuildTipText, Cases) {
    struct Case {
        const char* what;
        TipFields fields;
        ExtensionSettings settings;
        const char* text;
    };
    ExtensionSettings all = AllOff();
    all.showModel = all.showDate = all.showExposure = all.showSize = true;
    all.showFlash = all.showFocalLength = all.showComment = all.showCopyright = true;
    ExtensionSettings focalOnly = AllOff();
    focalOnly.showFocalLength = true;
    ExtensionSettings flashAndFocal = focalOnly;
    flashAndFocal.showFlash = true;
    ExtensionSettings flashOnly = AllOff();
    flashOnly.showFlash = true;

    TipFields noFocal = Example();
    noFocal.focalLength.clear();
    TipFields noExposure = Example();
    noExposure.exposure.clear();
    TipFields noCopyright = Example();
    noCopyright.copyright.clear();

    // The focal length gets no line of its own: it follows a blank on whatever line came before,
    // be it flash, exposure or date. The blank stays even when the focal length is missing, hence
    // "ISO 200 " with a trailing space and " " for a file that gave nothing. The defaults leave
    // out flash and comment.
    const Case cases[] = {
        {"defaults", noCopyright, ExtensionSettings(),
         "3008 X 2000 12 bps\n2005/06/15 14:03:27\n1/250s f5.6 ISO 200 50mm\nNIKON D70"},
        {"everything, in order", Example(), all,
         "3008 X 2000 12 bps\n2005/06/15 14:03:27\n1/250s f5.6 ISO 200\nNo Flash 50mm\nSomeone\nword\nNIKON D70"},
        {"all off", Example(), AllOff(), ""},
        {"focal length without one in the file", noFocal, ExtensionSettings(),
         "3008 X 2000 12 bps\n2005/06/15 14:03:27\n1/250s f5.6 ISO 200 \nSomeone\nNIKON D70"},
        {"focal length ends the date line when there is no exposure", noExposure, ExtensionSettings(),
         "3008 X 2000 12 bps\n2005/06/15 14:03:27 50mm\nSomeone\nNIKON D70"},
        {"flash and focal length", Example(), flashAndFocal, "No Flash 50mm"},
        {"flash only", Example(), flashOnly, "No Flash"},
        {"focal length only", Example(), focalOnly, " 50mm"},
        {"nothing from the file, defaults", TipFields(), ExtensionSettings(), " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BuildTipText(c.fields, c.settings), c.text);
    }
}

TEST(TipDate, SlashesReplaceTheFirstTwoColons) {
    EXPECT_EQ(DateWithSlashes("2005:06:15 14:03:27"), "2005/06/15 14:03:27");
    EXPECT_EQ(DateWithSlashes("garbage"), "garbage");
    EXPECT_EQ(DateWithSlashes("a:b"), "a/b");
    // The third colon stays, which is what keeps the colons of the time in a full date.
    EXPECT_EQ(DateWithSlashes(":::"), "//:");
    EXPECT_EQ(DateWithSlashes(""), "");
}

TEST(TipDate, FormatterDecidesOrFallsBack) {
    EXPECT_EQ(FormatTipDate("2005:06:15 14:03:27"), "2005/06/15 14:03:27");
    // A formatter that returns false is ignored, and the slashed date is used.
    EXPECT_EQ(FormatTipDate("2005:06:15 14:03:27", [](const std::string&, std::string&) { return false; }),
              "2005/06/15 14:03:27");
    std::string seen;
    EXPECT_EQ(FormatTipDate("2005:06:15 00:00:00",
                            [&seen](const std::string& slashed, std::string& out) {
                                // The formatter is handed the date with slashes already in place,
                                // not the camera's colons.
                                seen = slashed;
                                out = "6/15/2005";
                                return true;
                            }),
              "6/15/2005");
    EXPECT_EQ(seen, "2005/06/15 00:00:00");
}

// What the tip of a camera-like file says with the default settings and no
// date formatter.
TEST(BuildTipText, FromAFile) {
    fixtures::NefOptions o;
    o.copyright = "Someone";
    pmstd::ifstream in(fixtures::OpenBytes(fixtures::MakeNef(o)));
    TipFields f;
    ASSERT_TRUE(shellext::ExtractTipFields(in, f));
    // The extracted date still has the camera's colons; BuildTipText prints the field as it finds
    // it.
    f.dateTime = FormatTipDate(f.dateTime);
    EXPECT_EQ(BuildTipText(f, ExtensionSettings()),
              "3008 X 2000 12 bps\n2004/11/21 21:29:12\n1/60s f4.5 ISO 400 70mm\nSomeone\nNIKON D70");
}

}  // namespace
