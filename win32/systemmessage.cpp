/*
 * Turns a Win32 error code into text without trailing line breaks or spaces, or into "Error
 * <number>." when no text is left.
 */
#include "win32/systemmessage.h"

namespace win32 {

std::string SystemMessage(DWORD error) {
    char* text = nullptr;
    // The system allocates the buffer here and stores its address in text, hence the cast and
    // LocalFree.
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length && text ? std::string(text, length) : std::string();
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    if (message.empty()) message = "Error " + std::to_string(error) + ".";
    return message;
}

}  // namespace win32
