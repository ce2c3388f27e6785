// A line that waits for a reader when a stop comes, and a standard error
// that takes nothing: what the run measures, prints and exits with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/sys/interrupt.h"
#include "tests/console/tool_run_fixture.h"

namespace {

using StoppedOutput = ToolRunTest<SteadyMachine>;

// Searching backwards from position 0 can match only at the very start, so this is a prefix test.
bool startsWith(const std::string& line, const std::string& start) {
    return line.rfind(start, 0) == 0;
}

// Summary and note lines lack this text, so the count is of cycles shown.
int cycleLines(const std::vector<std::string>& lines) {
    int count = 0;
    for (const std::string& line : lines)
        if (line.find("measuring loop:") != std::string::npos) ++count;
    return count;
}

TEST_F(StoppedOutput, AStopWhileALineWaitsEndsTheRunUncountedWithItsSummaryOnStandardError) {
    // The dialog's worker and a team.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"--threads", "2"}}) {
        // Each pass starts with empty output and no pending stop, so nothing from the first run
        // counts in the second.
        output = CapturedOutput();
        clearInterrupt();
        // Picks the line of cycle 2 on standard output: cycle 1 is already shown, cycle 2 is
        // measured but its line still waits. Hence one cycle line and a summary of "1 cycle".
        output.stopAt = [](Stream stream, const std::string& line) {
            return stream == Stream::Out && line.find("measuring loop:2") != std::string::npos;
        };
        EXPECT_EQ(run(args), EXIT_SIGNAL_BASE + SIGNAL_TERM) << args.size();
        EXPECT_EQ(cycleLines(output.outLines), 1) << args.size();
        ASSERT_FALSE(output.errLines.empty()) << args.size();
        bool summary = false;
        // Looks through all lines, as the summary may have others beside it. The colon right after
        // "1 cycle" rules out any other count.
        for (const std::string& line : output.errLines)
            summary = summary || startsWith(line, "Summary: Fill Memory on 100 Mega Byte, 1 cycle: ");
        EXPECT_TRUE(summary) << args.size() << ": the line that waited is not counted";
        EXPECT_FALSE(output.failed()) << "a stop is no failure of the output";
    }
    EXPECT_EQ(machine.live, 0);
}

TEST_F(StoppedOutput, StandardErrorThatTakesNothingEndsNoMeasurement) {
    struct Case {
        // At least two in each case, since the failure messages read args[0] and args[1].
        std::vector<std::string> args;
        int cycles;
    };
    // The cache note is the first line refused: 4K fits in the cache.
    const Case cases[] = {
        {{"--size", "4K", "--cycles", "2"}, 2},
        {{"--threads", "2", "--size", "4K", "--cycles", "2"}, 2},
        {{"--all", "--cycles", "1"}, 12},
        {{"--all", "--threads", "2", "--cycles", "1"}, 12},
    };
    for (const Case& c : cases) {
        output = CapturedOutput();
        // Only standard error refuses; standard output keeps taking lines, so the cycles that ran
        // can still be counted there.
        output.refuse = [](Stream stream, const std::string&) { return stream == Stream::Err; };
        output.reason = "Bad file descriptor";
        // The refusal shows in the exit code alone: the cycle count below must be as full as in a
        // run without it.
        EXPECT_EQ(run(c.args), EXIT_WRITE_FAILED) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(cycleLines(output.outLines), c.cycles) << c.args[0] << " " << c.args[1];
        if (c.args[0] != "--all") {
            ASSERT_GE(output.outLines.size(), 3u);
            EXPECT_TRUE(startsWith(output.outLines[2], "Summary: Fill Memory on ")) << c.args[1];
        }
    }
    EXPECT_EQ(machine.live, 0);
}

}  // namespace
