/*
 * Checks how the extension's settings are filled from named raw values and when a default stays.
 * The tests hand FillSettings a source made by Registry, a callback over a map in memory, so no
 * real registry is needed. FillSettings asks it for one value name after another, and a false
 * return leaves that field at its default. Data that is returned turns its field on if some byte
 * is not zero, whatever the registry type.
 */
#include "shellext/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using shellext::ExtensionSettings;
using shellext::FillSettings;
using shellext::SettingSource;

// Values of the key as the registry would hand them out: data too long for
// the buffer makes the query fail, as RegQueryValueExA does.
SettingSource Registry(const std::map<std::string, std::vector<uint8_t>>& values,
                       std::vector<std::string>* asked = nullptr) {
    // The map is captured by copy, so the source does not depend on the caller's temporary. The
    // list behind asked is not copied and must outlive the source.
    return [values, asked](const char* name, uint8_t* data, uint32_t* size) {
        // Noted before the lookup, so names without a value are recorded too.
        if (asked) asked->push_back(name);
        auto it = values.find(name);
        if (it == values.end()) return false;
        // On entry *size is the room in the buffer. Data that does not fit is not copied, but
        // *size still receives its full length. The check for empty data keeps a possibly null
        // pointer from memcpy.
        bool fits = it->second.size() <= *size;
        if (fits && !it->second.empty()) std::memcpy(data, it->second.data(), it->second.size());
        *size = uint32_t(it->second.size());
        return fits;
    };
}

void ExpectDefaults(const ExtensionSettings& s) {
    EXPECT_TRUE(s.showModel);
    EXPECT_TRUE(s.showDate);
    EXPECT_TRUE(s.showExposure);
    EXPECT_TRUE(s.showSize);
    EXPECT_FALSE(s.showFlash);
    EXPECT_TRUE(s.showFocalLength);
    EXPECT_FALSE(s.showComment);
    EXPECT_TRUE(s.showCopyright);
    EXPECT_TRUE(s.cacheThumbnails);
    EXPECT_FALSE(s.asyncCapable);
}

TEST(Settings, MissingKeyOrValuesGiveDefaults) {
    // Three ways to have nothing stored: no reading at all, a source that was never set, and one
    // that fails for each name.
    ExpectDefaults(ExtensionSettings());
    ExpectDefaults(FillSettings(SettingSource()));
    ExpectDefaults(FillSettings(Registry({})));
}

TEST(Settings, ReadsTheNineValuesInLayoutOrder) {
    std::vector<std::string> asked;
    FillSettings(Registry({}, &asked));
    EXPECT_EQ(asked, (std::vector<std::string>{"model", "date", "exposure", "size", "flash", "focallength",
                                               "comment", "copyright", "cache"}));
    EXPECT_STREQ(shellext::kSettingsKey, "software\\brambleco\\pixmoor\\settings");
    EXPECT_EQ(std::strlen(shellext::kSettingsKey), 35u);
    EXPECT_STREQ(shellext::kMaxTiffValue, "maxtiff");
    // The "maxtiff" value is not among the nine names above and has a default of its own.
    EXPECT_EQ(shellext::kMaxTiffDefault, 1024);
}

struct RawCase {
    const char* what;
    std::vector<uint8_t> data;
    bool flashDefaultOff;  // result for "flash" (default false)
    bool modelDefaultOn;   // result for "model" (default true)
};

// The two settings have opposite defaults, so each outcome shows: nonzero data gives true and
// true, zero or empty data false and false, and a failed query leaves false and true.
TEST(Settings, RawDataRule) {
    const RawCase cases[] = {
        {"REG_DWORD 5", {5, 0, 0, 0}, true, true},
        {"REG_DWORD 0", {0, 0, 0, 0}, false, false},
        {"only the high byte set", {0, 0, 0, 1}, true, true},
        {"REG_SZ \"0\"", {0x30, 0x00}, true, true},
        {"empty REG_SZ", {0x00}, false, false},
        {"no bytes at all", {}, false, false},
        {"REG_QWORD 0: too long, so the default", {0, 0, 0, 0, 0, 0, 0, 0}, false, true},
        {"five bytes: too long, so the default", {1, 0, 0, 0, 0}, false, true},
    };
    for (const RawCase& c : cases) {
        SCOPED_TRACE(c.what);
        ExtensionSettings s = FillSettings(Registry({{"flash", c.data}, {"model", c.data}}));
        EXPECT_EQ(s.showFlash, c.flashDefaultOff);
        EXPECT_EQ(s.showModel, c.modelDefaultOn);
        EXPECT_TRUE(s.showDate);  // untouched neighbours keep their defaults
    }
}

TEST(Settings, ShortValueDoesNotSeeTheBytesOfThePreviousOne) {
    // "model" fills the buffer with ones; "date" then returns a single zero.
    ExtensionSettings s = FillSettings(Registry({{"model", {1, 1, 1, 1}}, {"date", {0}}}));
    EXPECT_TRUE(s.showModel);
    EXPECT_FALSE(s.showDate);
}

TEST(Settings, EachValueLandsInItsOwnField) {
    // The nine settings get the opposite of their defaults, so one that is not read shows up.
    ExtensionSettings s = FillSettings(Registry({{"model", {0}},
                                                 {"date", {0}},
                                                 {"exposure", {0}},
                                                 {"size", {0}},
                                                 {"flash", {1}},
                                                 {"focallength", {0}},
                                                 {"comment", {1}},
                                                 {"copyright", {0}},
                                                 {"cache", {0}},
                                                 {"maxtiff", {0}}}));
    EXPECT_FALSE(s.showModel);
    EXPECT_FALSE(s.showDate);
    EXPECT_FALSE(s.showExposure);
    EXPECT_FALSE(s.showSize);
    EXPECT_TRUE(s.showFlash);
    EXPECT_FALSE(s.showFocalLength);
    EXPECT_TRUE(s.showComment);
    EXPECT_FALSE(s.showCopyright);
    EXPECT_FALSE(s.cacheThumbnails);
}

}  // namespace
