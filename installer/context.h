// One call of an export: the platform, the installation data read for it,
// and the boxes every step shows.
#pragma once
#include <string>

#include "installer/installdata.h"
#include "installer/platform.h"

namespace installer {

// Fills a format of ours ("%s" only, "%%" for a percent sign) with up to two
// texts, cut cleanly to fit a buffer of `chars` characters with terminator.
std::string formatMessage(const char* format, const std::string& a1 = {}, const std::string& a2 = {},
                          size_t chars = 0);

struct Context {
    explicit Context(Platform& platform) : platform(platform) {}

    // "install.dat" from the current folder; false when missing, unreadable
    // or of fewer than two lines (the record then keeps its defaults).
    bool readInstallData();
    // The same, and when it fails the error box that says why: no data, or
    // a maker or product name that cannot be a folder name.
    bool loadInstallData();

    // The error box: the message in a 1024-character buffer, titled
    // "%s - %s Install" with maker and product in a 64-character one.
    int showError(const char* format, const std::string& a1 = {}, const std::string& a2 = {});
    // An information box captioned with the maker's name.
    int inform(const char* format, const std::string& product, Box kind = Box::Ok);

    Platform& platform;
    InstallData data;
    // The format of the first error box shown, for a quiet run's exit code.
    const char* firstError = nullptr;
};

}  // namespace installer
