// The applet's settings over outside bytes: byte 0 is a registry type and
// the rest the value's data, also taken as the text of the number control.
// A value changes only for a REG_DWORD of at most 4 bytes, and the text
// converts exactly as strtoll clamped to 32 bits would.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cpl/settings.h"

namespace {

struct TextControl : cpl::control {
    std::string shown;
    int checkState() const override { return cpl::kUnchecked; }
    void setCheckState(int) override {}
    std::string text(size_t maxChars) const override { return shown.substr(0, maxChars); }
    void setText(const std::string& text) override { shown = text; }
};

int32_t Reference(const std::string& text) {
    // strtoll stops at a zero byte; so does the text of a window.
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > cpl::kReadBufferBytes + 1) return 0;
    const uint32_t type = data[0];
    const uint8_t* value = data + 1;
    const uint32_t bytes = uint32_t(size - 1);
    const bool isWord = type == reg::kDword && bytes <= 4;

    cpl::boolSetting flag("flash", 1005, true);
    flag.fromRegistry(type, value, bytes);
    cpl::intSetting number("maxtiff", 1001, 1024);
    number.fromRegistry(type, value, bytes);
    if (!isWord && (!flag.value || number.value != 1024)) __builtin_trap();
    if (isWord) {
        uint32_t word = 0;
        for (uint32_t i = 0; i < bytes; ++i) word |= uint32_t(value[i]) << (8 * i);
        if (flag.value != (word != 0) || number.value != int32_t(word)) __builtin_trap();
    }

    const std::string text(reinterpret_cast<const char*>(value), bytes);
    if (cpl::ParseDecimal32(text) != Reference(text)) __builtin_trap();
    TextControl edit;
    edit.shown = text;
    number.fromControl(edit);
    if (number.value != Reference(text.substr(0, cpl::kIntTextChars))) __builtin_trap();
    // What is shown reads back as the same number.
    number.toControl(edit);
    if (cpl::ParseDecimal32(edit.shown) != number.value) __builtin_trap();
    return 0;
}
