// What a stopped run of the real program must have printed: result lines
// of the test numbered from 1, then the summary of exactly those cycles.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/common/result_line.h"

inline void expectCyclesThenSummary(const std::vector<std::string>& shown, const std::string& test,
                                    const std::string& size) {
    // A test STREAM has ends with its figure in STREAM's counting.
    std::vector<std::string> lines = shown;
    const std::regex counted("[A-Z][a-z]+: [0-9,]+\\.[0-9] MB/s in STREAM's counting .*");
    if (!lines.empty() && std::regex_match(lines.back(), counted)) lines.pop_back();
    ASSERT_GE(lines.size(), 2u);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const auto line = parseLabelledResultLine(lines[i]);
        ASSERT_TRUE(line) << "no result line: \"" << lines[i] << '"';
        EXPECT_EQ(line->test, test) << lines[i];
        EXPECT_EQ(line->line.loop, static_cast<int>(i + 1)) << lines[i];
    }
    const std::size_t cycles = lines.size() - 1;
    const std::regex summary(
        "Summary: " + test + " on " + size + ", " + std::to_string(cycles) +
        (cycles == 1 ? " cycle" : " cycles") +
        R"(: min [0-9.]+, median [0-9.]+, max [0-9.]+ GB / sec\. \(GB = 1,048,576,000 bytes\))");
    EXPECT_TRUE(std::regex_match(lines.back(), summary)) << lines.back();
}
