// Follows the result line of a running dialog: every distinct text it shows
// is kept, so a failing check can say what the user saw, in order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/app_driver.h"
#include "tests/common/result_line.h"

class ResultWatch {
public:
    ResultWatch(const AppDriver& driver, std::string thousandsSeparator);

    // Reads the line once; returns true when it changed since the last read.
    bool poll();

    // The next result line written after this call.
    std::optional<ResultLine> waitForNextLine(DWORD timeoutMs);
    // The first line with this cycle number, including the one shown now.
    std::optional<ResultLine> waitForLoop(int loop, DWORD timeoutMs);
    // The first line with this cycle number read after the mark.
    std::optional<ResultLine> waitForLoopAfter(std::size_t mark, int loop, DWORD timeoutMs);
    // `length` lines read after the mark in direct succession, counting on by
    // one from cycle number `first` (0: from any). Gives the position of the
    // first of them in textsSince(mark).
    std::optional<std::size_t> waitForCount(std::size_t mark, int first, int length,
                                            DWORD timeoutMs);
    // A fresh count: cycles 1, 2 and 3 in direct succession.
    std::optional<std::size_t> waitForRestart(std::size_t mark, DWORD timeoutMs) {
        return waitForCount(mark, 1, 3, timeoutMs);
    }
    bool waitForText(const std::string& text, DWORD timeoutMs);
    // True when the text stays as it is for the whole time.
    bool staysFor(DWORD ms);

    // Marks the history now; linesSince(mark) gives the result lines read after it.
    std::size_t mark() const { return seen.size(); }
    std::vector<ResultLine> linesSince(std::size_t mark) const;
    // Every distinct text read after the mark, in order.
    std::vector<std::string> textsSince(std::size_t mark) const;

    const std::string& current() const { return shownText; }
    // The result line shown now, if the text is one.
    const std::optional<ResultLine>& currentLine() const { return shownLine; }
    // Texts that were neither empty, "Pause", a "Not enough memory" line nor a
    // well-formed result line.
    const std::vector<std::string>& malformed() const { return malformedTexts; }
    // The "Not enough memory" lines read, in order.
    const std::vector<std::string>& noMemory() const { return noMemoryTexts; }
    // True when the line went empty after a result had been shown.
    bool clearedAfterAResult() const { return cleared; }
    // Result lines whose GB and byte figures disagree.
    const std::vector<std::string>& inconsistent() const { return inconsistentTexts; }
    std::string history() const;

private:
    const AppDriver& app;
    std::string separator;
    std::string shownText;
    bool readOnce = false;
    bool shownAResult = false;
    bool cleared = false;
    std::optional<ResultLine> shownLine;
    std::vector<std::string> seen;
    std::vector<std::string> malformedTexts;
    std::vector<std::string> noMemoryTexts;
    std::vector<std::string> inconsistentTexts;
};
