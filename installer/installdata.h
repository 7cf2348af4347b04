// "install.dat": maker, product and the oldest Windows versions the product
// accepts; and the line splitter every installer text file goes through.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace installer {

constexpr const char kInstallDataName[] = "install.dat";

struct InstallData {
    std::string companyName;
    std::string productName = "Nestlow";
    int32_t minWin9xVersion = 400;  // major * 100 + minor
    int32_t minNtVersion = 400;
};

// Splits the bytes read into lines: a carriage return ends a line's text
// where it stands, a line feed starts a new line unless it is the last byte.
// Once maxLines is reached the walk stops, so the last line keeps any
// further line breaks. A zero byte also ends a line's text. Always at least
// one line, also for no bytes.
std::vector<std::string> splitLines(const std::string& bytes, size_t maxLines);

// Like strtol with base 10, clamped to 32 bits: leading white space and a
// sign accepted, stops at the first non-digit, no digits give 0.
int32_t parseDecimal(const std::string& text);

// The record from the file's bytes (only Limits::installDataBytes count);
// none for fewer than two lines.
std::optional<InstallData> parseInstallData(const std::string& bytes);

}  // namespace installer
