// The reader of result lines must reject what the dialog must not show, or
// the end-to-end checks would pass on a wrong line.
#include <gtest/gtest.h>

#include "tests/e2e/result_line.h"

namespace {

// One text with the separator to read it with; `loop` is compared only where the line parses, so
// rejected rows carry 0.
struct LineCase {
    const char* text;
    const char* separator;
    bool valid;
    int loop;
};

// Three accepted lines come first. The rejected ones then each depart from the form in one way: no
// grouping, the wrong separator, groups of two digits, a decimal comma, one decimal, a missing
// space before the bracket, one space instead of two after it, no loop number, and finally a
// different text altogether.
const LineCase LINE_CASES[] = {
    {"10.00 GB / sec. (10,485,760,000 Byte / sec. )  / measuring loop:1", ",", true, 1},
    {"10.00 GB / sec. (10.485.760.000 Byte / sec. )  / measuring loop:12", ".", true, 12},
    {"0.50 GB / sec. (524,288,000 Byte / sec. )  / measuring loop:3", ",", true, 3},
    {"10.00 GB / sec. (10485760000 Byte / sec. )  / measuring loop:1", ",", false, 0},
    {"10.00 GB / sec. (10,485,760,000 Byte / sec. )  / measuring loop:1", ".", false, 0},
    {"10.00 GB / sec. (10,48,57,60,000 Byte / sec. )  / measuring loop:1", ",", false, 0},
    {"10,00 GB / sec. (10.485.760.000 Byte / sec. )  / measuring loop:1", ".", false, 0},
    {"10.0 GB / sec. (10,485,760,000 Byte / sec. )  / measuring loop:1", ",", false, 0},
    {"10.00 GB / sec. (10,485,760,000 Byte / sec.)  / measuring loop:1", ",", false, 0},
    {"10.00 GB / sec. (10,485,760,000 Byte / sec. ) / measuring loop:1", ",", false, 0},
    {"10.00 GB / sec. (10,485,760,000 Byte / sec. )  / measuring loop:", ",", false, 0},
    {"Pause", ",", false, 0},
};

}  // namespace

TEST(ResultLineReader, AcceptsOnlyTheExactForm) {
    for (const LineCase& c : LINE_CASES) {
        SCOPED_TRACE(c.text);
        const auto line = parseResultLine(c.text, c.separator);
        // Fatal, so the first row with the wrong verdict ends the test; SCOPED_TRACE names its
        // text.
        ASSERT_EQ(line.has_value(), c.valid);
        if (line) {
            EXPECT_EQ(line->loop, c.loop);
        }
    }
}

TEST(ResultLineReader, ChecksThatTheTwoFiguresAgree) {
    const auto exact =
        parseResultLine("10.00 GB / sec. (10,485,760,000 Byte / sec. )  / measuring loop:1", ",");
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->bytesPerSec, 10485760000u);
    // 10,485,760,000 / 1,048,576,000 is exactly 10, so the difference is 0.
    EXPECT_TRUE(figuresAgree(*exact));
    // The same bytes over 2^30 instead of 1000 * 2^20.
    const auto binary =
        parseResultLine("9.77 GB / sec. (10,485,760,000 Byte / sec. )  / measuring loop:1", ",");
    ASSERT_TRUE(binary);
    // The line is well formed, so it must parse; only the figures clash. 9.77 is 0.23 away from
    // 10, far beyond the tolerance of 0.0051.
    EXPECT_FALSE(figuresAgree(*binary));
}

TEST(ResultLineReader, KnowsTheNoMemoryLineOfEachSize) {
    EXPECT_EQ(parseNoMemoryLine("Not enough memory for 2 x 1000 Mega Byte"), "1000 Mega Byte");
    EXPECT_EQ(parseNoMemoryLine("Not enough memory for 2 x 1 Mega Byte"), "1 Mega Byte");
    // In turn: a size cut short, no size, a size not in the list, a trailing space, and two texts
    // without the lead.
    for (const char* other : {"Not enough memory for 2 x 1000", "Not enough memory for 2 x ",
                              "Not enough memory for 2 x 2000 Mega Byte",
                              "Not enough memory for 2 x 1000 Mega Byte ", "Pause", ""}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(parseNoMemoryLine(other));
    }
}
