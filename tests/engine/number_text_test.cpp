/*
 * Feeds the shared case tables to formatNumberText and compares the text, or the refusal where a
 * case expects none. A last test checks the limit of the output buffer.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/number_cases.h"

namespace {

void expectFormats(const std::vector<NumberCase>& cases) {
    for (const NumberCase& c : cases) {
        // The starting text keeps the failure message below printable when nothing was written.
        char out[128] = "untouched";
        const bool ok = formatNumberText(c.text, formatOf(c), out, sizeof out);
        if (c.expected) {
            EXPECT_TRUE(ok) << '"' << c.text << '"';
            EXPECT_EQ(std::string(out), c.expected) << '"' << c.text << '"';
        } else {
            EXPECT_FALSE(ok) << '"' << c.text << "\" gave \"" << out << '"';
        }
    }
}

TEST(NumberText, FollowsTheWindowsFormatterRules) { expectFormats(numberCases()); }

TEST(NumberText, KeepsToTheDocumentedLimits) { expectFormats(documentedOnlyCases()); }

TEST(NumberText, RefusesAResultThatDoesNotFit) {
    NumberFormat f;
    f.grouping = 3;
    f.thousandSep = ",";
    char out[10];
    EXPECT_TRUE(formatNumberText("1234567", f, out, 10));    // "1,234,567" and its NUL
    // "12,345,678" needs 11 bytes with its NUL.
    EXPECT_FALSE(formatNumberText("12345678", f, out, 10));  // one more digit and a comma
}

}  // namespace
