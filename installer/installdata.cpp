/*
 * Turns the raw bytes of the installation data into a record. parseInstallData bounds the input,
 * splitLines cuts it into texts, and parseDecimal reads the third and fourth as versions. The
 * caller gets a record or none, without a reason.
 */
#include "installer/installdata.h"

#include <cctype>
#include <cstring>

#include "installer/limits.h"

namespace installer {

std::vector<std::string> splitLines(const std::string& bytes, size_t maxLines) {
    // One extra byte, so that the last line is always terminated.
    std::vector<char> buffer(bytes.begin(), bytes.end());
    buffer.push_back('\0');
    std::vector<size_t> starts{0};
    // For "A\r\nB\n" the starts are 0 and 3; the final line feed opens no third line.
    for (size_t i = 0; i < bytes.size() && starts.size() < maxLines; ++i) {
        if (buffer[i] == '\r') {
            buffer[i] = '\0';
        } else if (buffer[i] == '\n') {
            buffer[i] = '\0';
            if (i + 1 < bytes.size()) starts.push_back(i + 1);
        }
    }
    std::vector<std::string> lines;
    lines.reserve(starts.size());
    for (size_t start : starts) lines.emplace_back(&buffer[start], strlen(&buffer[start]));
    return lines;
}

int32_t parseDecimal(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping in the loop keeps the multiplication within 64 bits however many digits come.
        // The extra one above INT32_MAX lets "-2147483648" through; without the sign it drops to
        // 2147483647 below.
        if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;  // strtol saturates
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    return int32_t(value);
}

std::optional<InstallData> parseInstallData(const std::string& bytes) {
    std::vector<std::string> lines =
        splitLines(bytes.substr(0, Limits::installDataBytes), Limits::installDataLines);
    if (lines.size() < 2) return std::nullopt;
    InstallData data;
    data.companyName = lines[0];
    data.productName = lines[1];
    // A missing line leaves the default of 400, while a line without digits gives 0.
    if (lines.size() > 2) data.minWin9xVersion = parseDecimal(lines[2]);
    if (lines.size() > 3) data.minNtVersion = parseDecimal(lines[3]);
    return data;
}

}  // namespace installer
