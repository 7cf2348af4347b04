// The applet and the shell extension together: what the dialog saves is
// what the next process that loads the registered Pixmoor.dll shows.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "applet_support.h"
#include "com_support.h"
#include "fixtures/temp_file.h"
#include "roundtrip.h"

namespace cpltest {

int WriteTip(const char* nef, const char* out) {
    comtest::Apartment apartment;
    HRESULT hr = E_FAIL;
    const std::string tip = comtest::InfoTip(nef, &hr);
    std::ofstream file(out, std::ios::binary);
    file << tip;
    return hr == S_OK && file.good() ? 0 : 1;
}

namespace {

// The info tip that a new process gets, as a shell started after the change
// would: this program again, in its --write-tip mode.
std::string TipInFreshProcess(const std::string& nef, bool* ok) {
    char self[MAX_PATH] = {}, temp[MAX_PATH] = {}, out[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    GetTempPathA(MAX_PATH, temp);
    GetTempFileNameA(temp, "tip", 0, out);
    std::string command = std::string("\"") + self + "\" --write-tip \"" + nef + "\" \"" + out + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    *ok = CreateProcessA(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    if (*ok) {
        *ok = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
        DWORD code = 1;
        GetExitCodeProcess(process.hProcess, &code);
        *ok = *ok && code == 0;
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    std::ifstream file(out, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    file.close();
    DeleteFileA(out);
    return text.str();
}

TEST(RoundTrip, WhatTheDialogSavesIsWhatTheNextTipShows) {
    ASSERT_NE(nullptr, TheApplet().cplApplet);
    DeleteSettings();
    fixtures::TempFile nef(fixtures::MakeNef(comtest::SampleNef()));

    bool ok = false;
    const std::string before = TipInFreshProcess(nef.path(), &ok);
    ASSERT_TRUE(ok) << "no tip from a fresh process: is Pixmoor.dll registered?";
    ASSERT_NE(std::string::npos, before.find("\nNIKON D70")) << before;
    ASSERT_EQ(std::string::npos, before.find("Flash")) << before;

    // Model off, Flash on, and OK, as a user would.
    DialogRun run = RunDialog([](HWND dialog) {
        ClickControl(dialog, 1002);
        WaitFor([&] { return CheckState(dialog, 1002) == 0; });
        ClickControl(dialog, 1005);
        WaitFor([&] { return CheckState(dialog, 1005) == 1; });
        ClickControl(dialog, IDOK);
        WaitFor([&] { return !IsWindow(dialog); });
    });
    ASSERT_TRUE(run.appeared);
    EXPECT_FALSE(run.leftOpen);
    // The applet itself never loads the extension.
    EXPECT_EQ(nullptr, GetModuleHandleA("Pixmoor.dll"));

    const std::string after = TipInFreshProcess(nef.path(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::string::npos, after.find("NIKON D70")) << after;
    EXPECT_NE(std::string::npos, after.find("\nFlash")) << after;
    DeleteSettings();
}

}  // namespace
}  // namespace cpltest
