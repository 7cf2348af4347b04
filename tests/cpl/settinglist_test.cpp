// The dialog's ten settings against a registry key and a dialog in memory:
// what the controls show for each state of the key, and what OK writes.
#include <gtest/gtest.h>

#include "cpl/resource.h"
#include "cpl/settings.h"
#include "fakes.h"
#include "shellext/settings.h"

namespace {

using cpltest::Dword;
using cpltest::FakeDialog;
using cpltest::FakeRegistry;
using cpltest::Text;
using cpltest::Value;

// The dialog's order, classes, controls and defaults.
struct Row {
    const char* name;
    bool isInt;
    int controlId;
    // For a boolean this is 0 or 1, which is also the check state its box should show; for the
    // integer it is the number itself.
    int32_t defaultValue;
};
// The order matters: the tests compare it with the positions in the list and with the sequence of
// writes.
const Row kRows[] = {
    {"model", false, 1002, 1},     {"date", false, 1000, 1},      {"exposure", false, 1003, 1},
    {"size", false, 1004, 1},      {"flash", false, 1005, 0},     {"focallength", false, 1006, 1},
    {"comment", false, 1007, 0},   {"copyright", false, 1008, 1}, {"maxtiff", true, 1001, 1024},
    {"cache", false, 1009, 1},
};

// The dialog has a check box for every boolean and nothing for "maxtiff".
FakeDialog SettingsDialog() {
    FakeDialog d;
    for (const Row& row : kRows)
        if (!row.isInt) d.controls[row.controlId].check = 2;  // shows whether loadAll set it
    return d;
}

struct Applet {
    // Has to be declared before list, whose constructor takes it: members are initialised in the
    // order of their declaration.
    FakeDialog window = SettingsDialog();
    cpl::settingList list{shellext::kSettingsKey, window};
    Applet() { cpl::AddDialogSettings(list); }
    // at() throws for an id that has no box, where operator[] would quietly add an unchecked one.
    int check(int id) { return window.controls.at(id).check; }
};

TEST(SettingList, TheDialogsTenSettingsInOrder) {
    Applet applet;
    ASSERT_EQ(10u, applet.list.settings().size());
    for (size_t i = 0; i < 10; ++i) {
        const cpl::setting& s = *applet.list.settings()[i];
        const Row& row = kRows[i];
        EXPECT_EQ(row.name, s.valueName);
        EXPECT_EQ(row.controlId, s.controlId) << row.name;
        if (row.isInt) {
            // The cast checks the setting's class as well as giving access to its value; a null
            // result ends the test before it is used.
            auto* number = dynamic_cast<const cpl::intSetting*>(&s);
            ASSERT_NE(nullptr, number) << row.name;
            EXPECT_EQ(row.defaultValue, number->value);
        } else {
            auto* box = dynamic_cast<const cpl::boolSetting*>(&s);
            ASSERT_NE(nullptr, box) << row.name;
            EXPECT_EQ(row.defaultValue != 0, box->value) << row.name;
        }
    }
    EXPECT_EQ("software\\brambleco\\pixmoor\\settings", applet.list.keyPath);
}

TEST(SettingList, NoKeyShowsDefaultsAndOkWritesAllTen) {
    Applet applet;
    FakeRegistry registry;
    applet.list.loadAll(registry);
    EXPECT_EQ(applet.list.keyPath, registry.openedPath);
    for (const Row& row : kRows) {
        if (row.isInt) continue;
        EXPECT_EQ(row.defaultValue, applet.check(row.controlId)) << row.name;
    }
    EXPECT_FALSE(registry.hasSettingsKey());

    const cpl::SaveResult saved = applet.list.saveAll(registry);
    EXPECT_TRUE(saved.ok());
    std::vector<std::string> order;
    for (const Row& row : kRows) {
        order.push_back(row.name);
        EXPECT_EQ(Dword(uint32_t(row.defaultValue)), registry.at(row.name)) << row.name;
    }
    EXPECT_EQ(order, registry.written);
}

TEST(SettingList, ValuesOfOtherTypesAndSizes) {
    Applet applet;
    FakeRegistry registry;
    const std::map<std::string, Value> values = {
        {"model", {reg::kDword, {0x00}}},              // one byte: off
        {"date", Text("0")},                               // text: the default, on
        {"exposure", Dword(0xFFFFFFFFu)},                  // on, and its bytes precede...
        {"size", {reg::kDword, {0x00}}},                // ...a short value: off
        {"flash", Dword(5)},                               // on
        {"focallength", {reg::kQword, std::vector<uint8_t>(8, 0)}},  // the default, on
        {"comment", {reg::kDword, {0x00, 0x01}}},      // on
        {"copyright", {reg::kDword, std::vector<uint8_t>(300, 0)}},    // too long to read: on
        {"maxtiff", Text("2048")},                         // replaced by 1024
        {"cache", {reg::kBinary, {0, 0, 0, 0}}},          // the default, on
    };
    for (const auto& [name, value] : values) registry.put(name, value);
    applet.list.loadAll(registry);
    const std::map<int, int> shown = {{IDC_MODEL, 0}, {IDC_DATE, 1},        {IDC_EXPOSURE, 1}, {IDC_IMAGESIZE, 0},
                                      {IDC_FLASH, 1}, {IDC_FOCALLENGTH, 1}, {IDC_COMMENT, 1},  {IDC_COPYRIGHT, 1},
                                      {IDC_CACHE, 1}};
    for (const auto& [id, state] : shown) EXPECT_EQ(state, applet.check(id)) << "control " << id;

    ASSERT_TRUE(applet.list.saveAll(registry).ok());
    const std::map<std::string, uint32_t> stored = {
        {"model", 0},       {"date", 1},    {"exposure", 1},  {"size", 0},    {"flash", 1},
        {"focallength", 1}, {"comment", 1}, {"copyright", 1}, {"maxtiff", 1024}, {"cache", 1}};
    for (const auto& [name, word] : stored) EXPECT_EQ(Dword(word), registry.at(name)) << name;
}

TEST(SettingList, OkTakesTheBoxesAndKeepsMaxtiff) {
    for (int32_t maxtiff : {2048, -5, 0}) {
        Applet applet;
        FakeRegistry registry;
        registry.put("maxtiff", Dword(uint32_t(maxtiff)));
        registry.put("flash", Dword(0));
        applet.list.loadAll(registry);
        applet.window.controls[IDC_FLASH].check = cpl::kChecked;
        applet.window.controls[IDC_MODEL].check = cpl::kUnchecked;
        applet.window.controls[IDC_CACHE].check = 2;  // indeterminate: off

        ASSERT_TRUE(applet.list.saveAll(registry).ok());
        EXPECT_EQ(Dword(uint32_t(maxtiff)), registry.at("maxtiff"));
        EXPECT_EQ(Dword(1), registry.at("flash"));
        EXPECT_EQ(Dword(0), registry.at("model"));
        EXPECT_EQ(Dword(0), registry.at("cache"));
        EXPECT_EQ(Dword(1), registry.at("date"));
    }
}

TEST(SettingList, SaveFailures) {
    {
        // The key cannot be created: nothing is written, and the caller hears of it.
        Applet applet;
        FakeRegistry registry;
        registry.createError = reg::kAccessDenied;
        applet.list.loadAll(registry);
        const cpl::SaveResult saved = applet.list.saveAll(registry);
        EXPECT_FALSE(saved.ok());
        EXPECT_EQ(uint32_t(reg::kAccessDenied), saved.error);
        EXPECT_EQ("", saved.valueName);
        EXPECT_TRUE(registry.written.empty());
    }
    {
        // One value cannot be written: the others are, and the first failure is named.
        Applet applet;
        FakeRegistry registry;
        registry.failingValues = {"exposure", "cache"};
        const cpl::SaveResult saved = applet.list.saveAll(registry);
        EXPECT_EQ(uint32_t(reg::kAccessDenied), saved.error);
        EXPECT_EQ("exposure", saved.valueName);
        EXPECT_EQ(8u, registry.written.size());
        }
}

}  // namespace
