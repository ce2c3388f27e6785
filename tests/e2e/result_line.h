// Reads the dialog's result line back into numbers, so the end-to-end test
// can check its exact form and that its two figures agree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct ResultLine {
    double gbPerSec = 0;
    std::uint64_t bytesPerSec = 0;
    int loop = 0;
};

// `separator` is the thousands separator the byte figure must be grouped with.
// Anything that is not exactly one result line gives nothing.
std::optional<ResultLine> parseResultLine(const std::string& text, const std::string& separator);

// The GB figure is the byte figure over 1000 * 2^20, printed with two decimals.
bool figuresAgree(const ResultLine& line);

// The line shown when the two buffers of a size cannot be had: gives the
// size as the size list names it, or nothing for any other text.
std::optional<std::string> parseNoMemoryLine(const std::string& text);
