#include <windows.h>

#include <string>

#include "console/sys/console_output.h"

namespace {

std::string systemMessage(DWORD code) {
    char text[256] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             code, 0, text, sizeof text, nullptr);
    while (n > 0 &&
           (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ' || text[n - 1] == '.'))
        --n;
    const std::string number = "error " + std::to_string(code);
    return n > 0 ? std::string(text, n) + " (" + number + ")" : number;
}

}  // namespace

bool StdioOutput::writeLine(Stream stream, const std::string& line, std::string& reason) {
    const HANDLE handle =
        GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        reason = "it is closed";
        return false;
    }
    // The line end Windows programs write.
    const std::string text = line + "\r\n";
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD n = 0;
        if (!WriteFile(handle, text.data() + done, static_cast<DWORD>(text.size() - done), &n,
                       nullptr)) {
            reason = systemMessage(GetLastError());
            return false;
        }
        if (n == 0) {
            reason = "nothing was written";
            return false;
        }
        done += n;
    }
    return true;
}
