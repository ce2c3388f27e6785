// A progress line on standard error while a sweep runs, rewritten in place:
// which point of how many, and the time left. Only on a terminal; a file or
// a pipe gets nothing.
#pragma once

#include <string>

// "point 12 of 146, about 1 min 05 s left".
std::string progressText(int done, int total, double secondsLeft);

// Whether standard error is a terminal (a console on Windows).
bool stderrIsTerminal();

class SweepProgress {
public:
    explicit SweepProgress(bool onTerminal) : shown(onTerminal) {}
    ~SweepProgress() { clear(); }
    SweepProgress(const SweepProgress&) = delete;
    SweepProgress& operator=(const SweepProgress&) = delete;

    void show(const std::string& text);
    // Blanks the line, so the next line written starts clean.
    void clear();

private:
    void write(const std::string& text);

    bool shown;
    std::size_t width = 0;  // of the text on the line now
};
