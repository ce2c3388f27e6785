// Where the tool's lines go: standard output and standard error, or a test's
// capture. Each call is one line, without its line end. A line that cannot be
// written whole is reported, and its stream is not written to again.
#pragma once

#include <string>

enum class Stream { Out, Err };

// What became of one line.
enum class LineWrite {
    Written,
    Failed,   // the stream refused it: the output is not whole
    Stopped,  // a stop request came while the stream would not take it
};

class ConsoleOutput {
public:
    virtual ~ConsoleOutput() = default;

    // False when the line could not be written, now or earlier on that stream.
    // Once standard output was stopped, its lines go to standard error, so
    // a stopped run's summary still reaches someone.
    bool out(const std::string& line) { return write(Stream::Out, line); }
    bool err(const std::string& line) { return write(Stream::Err, line); }

    // A stream that refused a line; a stop is no failure.
    bool failed() const { return !firstFailure.empty(); }
    bool failed(Stream stream) const { return state[index(stream)] == LineWrite::Failed; }
    // The first failure: "cannot write to standard output: Broken pipe".
    const std::string& failure() const { return firstFailure; }

protected:
    // Writes the line and its line end; on failure the system's reason in
    // `reason`.
    virtual LineWrite writeLine(Stream stream, const std::string& line, std::string& reason) = 0;

private:
    static int index(Stream stream) { return stream == Stream::Out ? 0 : 1; }
    bool write(Stream stream, const std::string& line);

    LineWrite state[2] = {LineWrite::Written, LineWrite::Written};
    std::string firstFailure;
};

// The process's standard output and standard error, written straight to the
// system without a buffer: a pipe sees each cycle as it ends, and every
// failure is seen at the line that met it. A write waits for a slow reader
// until a stop is requested, never after.
class StdioOutput : public ConsoleOutput {
protected:
    LineWrite writeLine(Stream stream, const std::string& line, std::string& reason) override;
};
