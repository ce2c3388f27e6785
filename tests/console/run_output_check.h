// What a stopped run of the real program must have printed: result lines
// numbered from 1, then the summary of exactly those cycles.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

inline void expectCyclesThenSummary(const std::vector<std::string>& lines, const std::string& test,
                                    const std::string& size) {
    ASSERT_GE(lines.size(), 2u);
    const std::regex resultLine(
        test +
        R"( : [0-9]+\.[0-9]{2} GB / sec\. \([0-9]+([^0-9]+[0-9]{3})* Byte / sec\. \)  / measuring loop:([0-9]+))");
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, resultLine)) << lines[i];
        EXPECT_EQ(m[2], std::to_string(i + 1));
    }
    const std::size_t cycles = lines.size() - 1;
    const std::regex summary(
        "Summary: " + test + " on " + size + ", " + std::to_string(cycles) +
        (cycles == 1 ? " cycle" : " cycles") +
        R"(: min [0-9.]+, median [0-9.]+, max [0-9.]+ GB / sec\. \(GB = 1,048,576,000 bytes\))");
    EXPECT_TRUE(std::regex_match(lines.back(), summary)) << lines.back();
}
