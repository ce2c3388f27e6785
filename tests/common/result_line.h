// Reads result lines back into numbers: the one place that knows their form,
// "10.00 GB / sec. (10,485,760,000 Byte / sec. )  / measuring loop:1", for
// the tests of every folder. Anything that is not exactly one such line
// gives nothing, so a check cannot pass on a wrong line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct ResultLine {
    double gbPerSec = 0;
    std::uint64_t bytesPerSec = 0;
    int loop = 0;
};

// The byte figure must be grouped by threes with `separator`; an empty one
// means plain digits.
std::optional<ResultLine> parseResultLine(const std::string& text, const std::string& separator);

// For tests that do not choose the locale: the byte figure is plain digits
// or grouped by threes with any one separator that is no digit.
std::optional<ResultLine> parseResultLineOfAnyLocale(const std::string& text);

// The terminal tool's form: the test's label ("Fill Memory : ") in front.
struct LabelledResultLine {
    std::string test;
    ResultLine line;
};
std::optional<LabelledResultLine> parseLabelledResultLine(const std::string& text);

// The cycle number of a result line of any locale; 0 for any other text.
int loopOf(const std::string& text);

// The GB figure is the byte figure over 1000 * 2^20, printed with two decimals.
bool figuresAgree(const ResultLine& line);

// The line shown when the two buffers of a size cannot be had: gives the
// size as the size list names it, or nothing for any other text.
std::optional<std::string> parseNoMemoryLine(const std::string& text);
