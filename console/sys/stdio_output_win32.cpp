/*
 * Writes one line to standard output or error, repeating until every byte is taken. Each attempt
 * registers this thread as the waiting writer, so that a stop request can cancel a write that
 * blocks. The result tells a stop from a real failure, and only a failure fills in the reason.
 */
#include <windows.h>

#include <string>

#include "console/sys/console_output.h"
#include "console/sys/interrupt.h"
#include "console/sys/interrupt_wake.h"
#include "console/sys/system_message.h"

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
            written = WriteFile(handle, text.data() + done, static_cast<DWORD>(text.size() - done),
                                &n, nullptr);
        }
        if (!written) {
            const DWORD code = GetLastError();
            // An aborted write counts as a stop only if one was requested; otherwise it is
            // reported like other errors.
            if (code == ERROR_OPERATION_ABORTED && interruptRequested()) return LineWrite::Stopped;
            reason = systemMessage(code);
            return LineWrite::Failed;
        }
        // Success with no bytes would make no progress, and the loop would never end.
        if (n == 0) {
            reason = "nothing was written";
            return LineWrite::Failed;
        }
        done += n;
    }
    return LineWrite::Written;
}
