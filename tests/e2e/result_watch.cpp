/*
 * Turns repeated reads of the result control into a log of the texts it showed, and answers
 * questions about that log. All reading goes through poll, which appends each change to `seen`,
 * keeps the latest text with its parsed form, and files texts that break a rule. The waiting
 * methods poll until their condition holds or time runs out, so a text that comes and goes between
 * two polls is not recorded. A mark is a position in `seen`, which is only appended to here, so
 * earlier marks keep their meaning.
 */
#include "tests/e2e/result_watch.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "tests/common/wait.h"

namespace {

constexpr int IDC_RESULT = 1000;

}  // namespace

ResultWatch::ResultWatch(const AppDriver& driver, std::string thousandsSeparator)
    : app(driver), separator(std::move(thousandsSeparator)) {}

// Returns true only when a new text was recorded; false covers both an unchanged text and a window
// or process that is gone.
bool ResultWatch::poll() {
    // What a window says while it is being destroyed is not what anyone saw.
    const HWND result = app.item(IDC_RESULT);
    if (result == nullptr || !app.running()) {
        return false;
    }
    std::string text = app.text(result);
    // Window and process are checked again because either may have ended during the read.
    // `readOnce` lets the first text through even if it equals the initial `shownText`.
    if (!IsWindow(result) || !app.running() || (readOnce && text == shownText)) {
        return false;
    }
    readOnce = true;
    shownText = std::move(text);
    seen.push_back(shownText);
    shownLine = parseResultLine(shownText, separator);
    // An empty text counts as clearing only after a result was seen, so an empty line at the start
    // is fine. Once set, the flag stays set.
    cleared = cleared || (shownAResult && shownText.empty());
    shownAResult = shownAResult || shownLine.has_value();
    if (shownLine) {
        if (!figuresAgree(*shownLine)) {
            inconsistentTexts.push_back(shownText);
        }
    } else if (parseNoMemoryLine(shownText)) {
        noMemoryTexts.push_back(shownText);
    } else if (!shownText.empty() && shownText != "Pause") {
        malformedTexts.push_back(shownText);
    }
    return true;
}

std::optional<ResultLine> ResultWatch::waitForNextLine(DWORD timeoutMs) {
    // Takes in whatever is showing now, so a line already up at the call does not count as the
    // next one.
    poll();
    std::optional<ResultLine> line;
    waitUntil(timeoutMs, [&] {
        if (poll() && shownLine) {
            line = shownLine;
        }
        return line.has_value();
    });
    return line;
}

std::optional<ResultLine> ResultWatch::waitForLoop(int loop, DWORD timeoutMs) {
    std::optional<ResultLine> line;
    waitUntil(timeoutMs, [&] {
        poll();
        // Looks at the current line only: one already showing at the call matches at once, one
        // that has been replaced does not.
        if (shownLine && shownLine->loop == loop) {
            line = shownLine;
        }
        return line.has_value();
    });
    return line;
}

std::optional<ResultLine> ResultWatch::waitForLoopAfter(std::size_t mark, int loop,
                                                        DWORD timeoutMs) {
    std::optional<ResultLine> line;
    waitUntil(timeoutMs, [&] {
        poll();
        // Searches the log, so a line that has already been replaced still counts.
        for (const ResultLine& read : linesSince(mark)) {
            if (read.loop == loop) {
                line = read;
                return true;
            }
        }
        return false;
    });
    return line;
}

// Looks for `length` neighbouring texts whose loop numbers rise by one, starting at `first`, or at
// any number if that is 0. The result is an offset from `mark`: with "Pause", loop 4, loop 5 since
// the mark, first 0 and length 2 give 1.
std::optional<std::size_t> ResultWatch::waitForCount(std::size_t mark, int first, int length,
                                                     DWORD timeoutMs) {
    std::optional<std::size_t> found;
    bool lookedOnce = false;
    waitUntil(timeoutMs, [&] {
        // An unchanged log would give the same answer, so after the first look it is searched
        // again only when a text was added.
        if (!poll() && lookedOnce) {
            return false;
        }
        lookedOnce = true;
        const std::vector<std::string> texts = textsSince(mark);
        const auto size = static_cast<std::size_t>(length);
        for (std::size_t at = 0; at + size <= texts.size(); ++at) {
            int expected = first;
            bool counts = true;
            for (std::size_t step = 0; step < size && counts; ++step) {
                const auto line = parseResultLine(texts[at + step], separator);
                counts = line && (expected == 0 || line->loop == expected);
                expected = counts ? line->loop + 1 : 0;
            }
            if (counts) {
                found = at;
                return true;
            }
        }
        return false;
    });
    return found;
}

bool ResultWatch::waitForText(const std::string& text, DWORD timeoutMs) {
    return waitUntil(timeoutMs, [&] {
        poll();
        return shownText == text;
    });
}

bool ResultWatch::staysFor(DWORD ms) {
    poll();
    // The poll above absorbs a change that was already pending; any later one ends the wait and
    // gives false.
    return !waitUntil(ms, [&] { return poll(); });
}

std::vector<ResultLine> ResultWatch::linesSince(std::size_t mark) const {
    std::vector<ResultLine> lines;
    for (std::size_t at = mark; at < seen.size(); ++at) {
        if (auto line = parseResultLine(seen[at], separator)) {
            lines.push_back(*line);
        }
    }
    return lines;
}

std::vector<std::string> ResultWatch::textsSince(std::size_t mark) const {
    // A mark beyond the end is clamped and gives an empty list.
    return {seen.begin() + static_cast<std::ptrdiff_t>(std::min(mark, seen.size())), seen.end()};
}

std::string ResultWatch::history() const {
    std::string out = "result line showed, in order:";
    for (const std::string& text : seen) {
        out += "\n  \"" + text + "\"";
    }
    return out;
}
