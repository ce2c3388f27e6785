#include <windows.h>

#include <string>

#include "console/sys/console_output.h"
#include "console/sys/interrupt.h"
#include "console/sys/interrupt_wake.h"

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

LineWrite StdioOutput::writeLine(Stream stream, const std::string& line, std::string& reason) {
    const HANDLE handle =
        GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        reason = "it is closed";
        return LineWrite::Failed;
    }
    // The line end Windows programs write.
    const std::string text = line + "\r\n";
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD n = 0;
        BOOL written = FALSE;
        {
            // A stop request cancels the write while it waits for a reader
            // who does not read.
            const WaitingWrite waiting;
            written = WriteFile(handle, text.data() + done,
                                static_cast<DWORD>(text.size() - done), &n, nullptr);
        }
        if (!written) {
            const DWORD code = GetLastError();
            if (code == ERROR_OPERATION_ABORTED && interruptRequested()) return LineWrite::Stopped;
            reason = systemMessage(code);
            return LineWrite::Failed;
        }
        if (n == 0) {
            reason = "nothing was written";
            return LineWrite::Failed;
        }
        done += n;
    }
    return LineWrite::Written;
}
