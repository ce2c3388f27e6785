// Where the tool's lines go: standard output and standard error, or a test's
// capture. Each call is one line, without its line end. A line that cannot be
// written whole is reported, and its stream is not written to again.
#pragma once

#include <string>

enum class Stream { Out, Err };

class ConsoleOutput {
public:
    virtual ~ConsoleOutput() = default;

    // False when the line could not be written, now or earlier on that stream.
    bool out(const std::string& line) { return write(Stream::Out, line); }
    bool err(const std::string& line) { return write(Stream::Err, line); }

    bool failed() const { return !firstFailure.empty(); }
    // The first failure: "cannot write to standard output: Broken pipe".
    const std::string& failure() const { return firstFailure; }

protected:
    // Writes the line and its line end; on failure false, with the system's
    // reason in `reason`.
    virtual bool writeLine(Stream stream, const std::string& line, std::string& reason) = 0;

private:
    bool write(Stream stream, const std::string& line);

    bool broken[2] = {false, false};
    std::string firstFailure;
};

// The process's standard output and standard error, written straight to the
// system without a buffer: a pipe sees each cycle as it ends, and every
// failure is seen at the line that met it.
class StdioOutput : public ConsoleOutput {
protected:
    bool writeLine(Stream stream, const std::string& line, std::string& reason) override;
};
