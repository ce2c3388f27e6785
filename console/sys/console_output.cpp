#include "console/sys/console_output.h"

bool ConsoleOutput::write(Stream stream, const std::string& line) {
    const int index = stream == Stream::Out ? 0 : 1;
    if (broken[index]) return false;
    std::string reason;
    if (writeLine(stream, line, reason)) return true;
    broken[index] = true;
    if (firstFailure.empty())
        firstFailure = std::string("cannot write to ") +
                       (stream == Stream::Out ? "standard output" : "standard error") + ": " +
                       (reason.empty() ? "unknown error" : reason);
    return false;
}
