/*
 * Sends each line to its stream while tracking that stream's state, so one that failed is not
 * tried again.
 */
#include "console/sys/console_output.h"

bool ConsoleOutput::write(Stream stream, const std::string& line) {
    LineWrite& now = state[index(stream)];
    // Goes one level deep at most, as standard error is not redirected.
    if (now == LineWrite::Stopped && stream == Stream::Out) return write(Stream::Err, line);
    if (now != LineWrite::Written) return false;
    std::string reason;
    now = writeLine(stream, line, reason);
    if (now == LineWrite::Written) return true;
    // Later failures do not replace the first reason.
    if (now == LineWrite::Failed && firstFailure.empty())
        firstFailure = std::string("cannot write to ") +
                       (stream == Stream::Out ? "standard output" : "standard error") + ": " +
                       (reason.empty() ? "unknown error" : reason);
    return false;
}
