// Where the tool's lines go: standard output and standard error, or a test's
// capture. Each call is one line, without its line end.
#pragma once

#include <string>

class ConsoleOutput {
public:
    virtual ~ConsoleOutput() = default;
    virtual void out(const std::string& line) = 0;
    virtual void err(const std::string& line) = 0;
};

// Flushed after every line, so that a pipe sees each cycle as it ends.
class StdioOutput : public ConsoleOutput {
public:
    void out(const std::string& line) override;
    void err(const std::string& line) override;
};
