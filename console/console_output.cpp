/*
 * Both streams share one helper that writes the text by its length, then ends the line and flushes
 * the stream.
 */
#include "console/console_output.h"

#include <cstdio>

namespace {

void writeLine(std::FILE* stream, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

}  // namespace

void StdioOutput::out(const std::string& line) { writeLine(stdout, line); }

void StdioOutput::err(const std::string& line) { writeLine(stderr, line); }
