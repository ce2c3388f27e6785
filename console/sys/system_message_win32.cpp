/*
 * Turns a system error code into readable text with its number.
 */
#include <windows.h>

#include "console/sys/system_message.h"

std::string systemMessage(unsigned long code) {
    char text[256] = {};
    // Inserts are ignored because no arguments are passed for placeholders in the message.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             code, 0, text, sizeof text, nullptr);
    // System messages usually end in a full stop and a line break, which would sit badly before
    // the bracket.
    while (n > 0 &&
           (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ' || text[n - 1] == '.'))
        --n;
    const std::string number = "error " + std::to_string(code);
    return n > 0 ? std::string(text, n) + " (" + number + ")" : number;
}
