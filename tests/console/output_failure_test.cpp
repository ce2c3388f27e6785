// A line that cannot be written ends the run: a message on standard error,
// exit code 4, and a summary that counts only the lines a reader got.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/sys/interrupt.h"
#include "tests/common/result_line.h"
#include "tests/console/tool_run_fixture.h"

namespace {

using OutputFailure = ToolRunTest<SteadyMachine>;

bool startsWith(const std::string& line, const std::string& start) {
    return line.rfind(start, 0) == 0;
}

const std::string NO_SPACE = "quillory: cannot write to standard output: No space left on device";

TEST_F(OutputFailure, ALostLineEndsTheRunAtOnce) {
    output.refuse = [](Stream stream, const std::string& line) {
        const auto labelled = parseLabelledResultLine(line);
        return stream == Stream::Out && labelled && labelled->line.loop == 2;
    };
    // A bound for a run that never meets the refused line: it fails, not hangs.
    machine.afterPass = [this] {
        if (machine.passes == 100000) requestInterrupt();
    };
    EXPECT_EQ(run({}), EXIT_WRITE_FAILED);  // no --cycles: it must not run on
    const std::vector<std::string> out{"Fill Memory : " + composeResultLine(steady100MbTally(), 1)};
    EXPECT_EQ(output.outLines, out);  // nor is the summary tried on a broken stream
    const std::vector<std::string> err{NO_SPACE};
    EXPECT_EQ(output.errLines, err);
    EXPECT_EQ(machine.passes, 200);
    EXPECT_EQ(machine.live, 0);
}

TEST_F(OutputFailure, TheSummaryCountsOnlyTheLinesWritten) {
    facts.caches.clear();
    output.refuse = [](Stream stream, const std::string& line) {
        return stream == Stream::Out && line.find("\"cycle\":3") != std::string::npos;
    };
    EXPECT_EQ(run({"--format", "json", "--cycles", "5"}), EXIT_WRITE_FAILED);
    EXPECT_EQ(output.outLines.size(), 3u);  // the run record and two cycles
    ASSERT_EQ(output.errLines.size(), 2u);
    EXPECT_TRUE(startsWith(output.errLines[0], "Summary: Fill Memory on 100 Mega Byte, 2 cycles: "))
        << output.errLines[0];
    EXPECT_EQ(output.errLines[1], NO_SPACE);
}

TEST_F(OutputFailure, NothingIsMeasuredWhenTheFirstLineCannotBeWritten) {
    for (const char* format : {"json", "csv"}) {
        output = CapturedOutput();
        output.refuse = [](Stream stream, const std::string&) { return stream == Stream::Out; };
        output.reason = "Bad file descriptor";
        EXPECT_EQ(run({"--format", format, "--all"}), EXIT_WRITE_FAILED) << format;
        const std::vector<std::string> err{
            "quillory: cannot write to standard output: Bad file descriptor"};
        EXPECT_EQ(output.errLines, err) << format;
    }
    EXPECT_EQ(machine.passes, 0);
    EXPECT_EQ(machine.live, 0);
}

TEST_F(OutputFailure, ALostSummaryOnStandardErrorCountsToo) {
    facts.caches.clear();
    output.refuse = [](Stream stream, const std::string&) { return stream == Stream::Err; };
    EXPECT_EQ(run({"--format", "csv", "--cycles", "1"}), EXIT_WRITE_FAILED);
    EXPECT_EQ(output.outLines.size(), 2u);
    EXPECT_TRUE(output.errLines.empty());
}

TEST_F(OutputFailure, HelpThatCannotBeWrittenIsAFailureToo) {
    output.refuse = [](Stream stream, const std::string&) { return stream == Stream::Out; };
    EXPECT_EQ(run({"--help"}), EXIT_WRITE_FAILED);
    const std::vector<std::string> err{NO_SPACE};
    EXPECT_EQ(output.errLines, err);
}

TEST_F(OutputFailure, ALostLineOutranksAStop) {
    // The reader went away, whatever stopped the run after.
    output.refuse = [](Stream stream, const std::string& line) {
        return stream == Stream::Out && startsWith(line, "Summary");
    };
    machine.afterPass = [this] {
        if (machine.passes == 150) requestInterrupt(SIGNAL_TERM);
    };
    EXPECT_EQ(run({}), EXIT_WRITE_FAILED);
    EXPECT_EQ(output.outLines.size(), 1u);
}

}  // namespace
