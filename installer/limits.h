// The installer's fixed sizes, each with its reason. Texts longer than these
// are refused or cut cleanly at the edge; nothing is ever written past them.
#pragma once
#include <cstddef>

namespace installer {

struct Limits {
    // Characters of a path including its terminator (MAX_PATH): every path
    // the installer builds must fit, or the step that needs it is refused.
    static constexpr size_t pathChars = 260;

    // "install.dat": only the start of the file counts, and only its first
    // lines (maker, product, two minimum versions, one ignored).
    static constexpr size_t installDataBytes = 1024;
    static constexpr size_t installDataLines = 5;

    // The greeting shows at most this much of "greet.txt".
    static constexpr size_t greetingBytes = 256;

    // A message box's text and the error box's title, terminators included.
    static constexpr size_t messageChars = 1024;
    static constexpr size_t titleChars = 64;

    // The description of a shortcut (IShellLink's limit of the text it keeps).
    static constexpr size_t descriptionChars = 64;

    // A hexadecimal list in a written registry file goes on over a new line
    // once its line reaches this column: a long value still reads as short
    // lines, each within 80 characters with its closing backslash.
    static constexpr size_t hexListColumn = 76;

    // Files the installer reads whole (the agreement, registry files, the
    // uninstall list): a bound against runaway memory, far above any real one.
    static constexpr size_t textFileBytes = 16u << 20;

    // A self-registering program gets this long to run with its switch.
    static constexpr unsigned long selfRegisterMillis = 60000;
};

}  // namespace installer
