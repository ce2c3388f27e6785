// The whole tool on a steady fake machine: what it prints, where, and the
// exit code it gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/interrupt.h"
#include "engine/catalogue.h"
#include "engine/measurement_worker.h"
#include "tests/common/catalogue_rows.h"
#include "tests/common/result_line.h"
#include "tests/console/flat_json.h"
#include "tests/console/tool_run_fixture.h"

namespace {

using ConsoleRun = ToolRunTest<SteadyMachine>;

CycleTally steady100MbTally() {
    CycleTally tally;
    tally.totalBytes = STEADY_100MB_BYTES;
    tally.elapsedMs = 1000;
    return tally;
}

TEST_F(ConsoleRun, PrintsTheDialogsLineForEachCycleThenASummary) {
    EXPECT_EQ(run({"--cycles", "3"}), 0);
    ASSERT_EQ(output.outLines.size(), 4u);
    for (int cycle = 1; cycle <= 3; ++cycle)
        EXPECT_EQ(output.outLines[cycle - 1],
                  "Fill Memory : " + composeResultLine(steady100MbTally(), cycle));
    EXPECT_EQ(output.outLines[3],
              "Summary: Fill Memory on 100 Mega Byte, 3 cycles: min 10.00, median 10.00, max 10.00 "
              "GB / sec.");
    EXPECT_TRUE(output.errLines.empty());
    EXPECT_EQ(machine.passes, 300);  // no cycle beyond the third is measured
    EXPECT_EQ(machine.live, 0);
}

TEST_F(ConsoleRun, LabelsTheLineWithTheChosenTest) {
    EXPECT_EQ(run({"--test", "Mem Copy", "--size", "10", "--cycles", "1"}), 0);
    ASSERT_EQ(output.outLines.size(), 2u);
    EXPECT_EQ(output.outLines[0].rfind("Mem Copy : ", 0), 0u) << output.outLines[0];
    EXPECT_EQ(output.outLines[1].rfind("Summary: Mem Copy on 10 Mega Byte, 1 cycle: ", 0), 0u);
}

TEST_F(ConsoleRun, JsonGoesToStandardOutputAndTheSummaryToStandardError) {
    EXPECT_EQ(run({"--format", "json", "--cycles", "2", "--test", "zero"}), 0);
    ASSERT_EQ(output.outLines.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const auto fields = parseFlatJson(output.outLines[i]);
        ASSERT_TRUE(fields) << output.outLines[i];
        EXPECT_EQ(fields->at("test"), "\"Zero Memory");
        EXPECT_EQ(fields->at("cycle"), std::to_string(i + 1));
        EXPECT_EQ(fields->at("bytes_per_second"), "10485760000");
    }
    ASSERT_EQ(output.errLines.size(), 1u);
    EXPECT_EQ(output.errLines[0].rfind("Summary: Zero Memory on 100 Mega Byte, 2 cycles", 0), 0u);
}

TEST_F(ConsoleRun, CsvStartsWithItsHeader) {
    EXPECT_EQ(run({"--format", "csv", "--cycles", "2", "--size", "1"}), 0);
    ASSERT_EQ(output.outLines.size(), 3u);
    EXPECT_EQ(output.outLines[0], "test,size,cycle,bytes,milliseconds,bytes_per_second");
    // 1 MB at 10 ms a pass: the cycle ends by time, on the first pass past 1000 ms.
    EXPECT_EQ(output.outLines[1], "Fill Memory,1,1,105906176,1010,104857600");
    EXPECT_EQ(output.outLines[2], "Fill Memory,1,2,105906176,1010,104857600");
}

TEST_F(ConsoleRun, BuffersThatCannotBeHadEndTheRunWithCode3) {
    machine.refuse = [](std::uint32_t bytes) { return bytes == bufferBytesFor(1000); };
    EXPECT_EQ(run({"--size", "1000"}), EXIT_NO_MEMORY);  // no --cycles: it must not wait forever
    EXPECT_TRUE(output.outLines.empty());
    const std::vector<std::string> expected{"quillory: Not enough memory for 2 x 1000 Mega Byte"};
    EXPECT_EQ(output.errLines, expected);
    EXPECT_EQ(machine.live, 0);
}

TEST_F(ConsoleRun, CtrlCEndsWithASummaryOfTheCyclesShownAndCode130) {
    // Ctrl+C in the middle of the third cycle.
    machine.afterPass = [this] {
        if (machine.passes == 250) requestInterrupt();
    };
    EXPECT_EQ(run({}), EXIT_INTERRUPTED);
    ASSERT_EQ(output.outLines.size(), 3u);
    const auto second = parseLabelledResultLine(output.outLines[1]);
    ASSERT_TRUE(second) << output.outLines[1];
    EXPECT_EQ(second->line.loop, 2);
    EXPECT_EQ(output.outLines[2].rfind("Summary: Fill Memory on 100 Mega Byte, 2 cycles: ", 0), 0u);
    EXPECT_EQ(machine.passes, 300);  // the third cycle ran to its end, unshown
    EXPECT_EQ(machine.live, 0);
    EXPECT_EQ(runFlag.load(), 0);
}

TEST_F(ConsoleRun, CtrlCBeforeTheFirstLineStillSummarises) {
    machine.afterPass = [] { requestInterrupt(); };
    EXPECT_EQ(run({"--cycles", "5"}), EXIT_INTERRUPTED);
    const std::vector<std::string> expected{
        "Summary: Fill Memory on 100 Mega Byte, no cycle completed"};
    EXPECT_EQ(output.outLines, expected);
}

TEST_F(ConsoleRun, AllMeasuresEverySelectionAndTabulatesWhatItCould) {
    machine.refuse = [](std::uint32_t bytes) { return bytes == bufferBytesFor(1000); };
    EXPECT_EQ(run({"--all", "--cycles", "2"}), EXIT_NO_MEMORY);

    // Per test: every size but 1000 MB gives 2 lines and a summary, and that
    // one only fails; then the table's title, header and a row per test.
    const std::size_t perTest = (SIZE_COUNT - 1) * 3;
    const std::size_t table = 2 + TEST_COUNT;
    ASSERT_EQ(output.outLines.size(), TEST_COUNT * perTest + table);
    EXPECT_EQ(output.errLines.size(), std::size_t{TEST_COUNT});
    const std::vector<std::string> tail(output.outLines.end() - table, output.outLines.end());
    const std::vector<std::string> expected = {
        "Median GB / sec. over 2 cycles",
        "                1 MB    10 MB   100 MB  1000 MB",
        "Fill Memory     0.10     1.00    10.00        -",
        "Zero Memory     0.10     1.00    10.00        -",
        "Copy Memory     0.10     1.00    10.00        -",
        "Mem Copy        0.10     1.00    10.00        -",
    };
    EXPECT_EQ(tail, expected);
    // Rows in table order: the third summary is Fill on 100 MB, then Zero begins.
    EXPECT_EQ(output.outLines[perTest * testRow("Fill Memory") + 3 * sizeRow(100) + 2],
              "Summary: Fill Memory on 100 Mega Byte, 2 cycles: min 10.00, median 10.00, max 10.00 "
              "GB / sec.");
    EXPECT_EQ(output.outLines[perTest * testRow("Zero Memory")].rfind("Zero Memory : ", 0), 0u);
}

TEST_F(ConsoleRun, CtrlCDuringAllStopsAtOnceWithTheTableSoFar) {
    machine.afterPass = [this] {
        if (machine.passes == 101 + 100 + 50) requestInterrupt();  // inside Fill on 100 MB
    };
    EXPECT_EQ(run({"--all", "--cycles", "1", "--format", "json"}), EXIT_INTERRUPTED);
    EXPECT_EQ(output.outLines.size(), 2u);  // Fill on 1 MB and on 10 MB
    // Three summaries, then the table's title, header and a row per test.
    ASSERT_EQ(output.errLines.size(), 3u + 2 + TEST_COUNT);
    EXPECT_EQ(output.errLines[2], "Summary: Fill Memory on 100 Mega Byte, no cycle completed");
    EXPECT_EQ(output.errLines[5 + testRow("Fill Memory")],
              "Fill Memory     0.10     1.00        -        -");
    EXPECT_EQ(machine.live, 0);
}

TEST_F(ConsoleRun, BadArgumentsPrintOneLineAndTheUsageWithCode2) {
    EXPECT_EQ(run({"--size", "3"}), EXIT_USAGE);
    EXPECT_TRUE(output.outLines.empty());
    ASSERT_GT(output.errLines.size(), 3u);
    EXPECT_EQ(output.errLines[0], "quillory: unknown size '3' (1, 10, 100 or 1000 megabytes)");
    EXPECT_EQ(output.errLines[1], "Usage: quillory [options]");
    EXPECT_EQ(machine.passes, 0);
}

TEST_F(ConsoleRun, HelpListAndVersionMeasureNothing) {
    EXPECT_EQ(run({"--help"}), 0);
    ASSERT_FALSE(output.outLines.empty());
    EXPECT_EQ(output.outLines[0], "Usage: quillory [options]");
    output.outLines.clear();

    EXPECT_EQ(run({"--list"}), 0);
    ASSERT_EQ(output.outLines.size(), 2u + TEST_COUNT + SIZE_COUNT);
    EXPECT_EQ(output.outLines[1 + DEFAULT_TEST_INDEX], "  0  fill     Fill Memory  (default)");
    EXPECT_EQ(output.outLines[1 + testRow("Mem Copy")], "  3  memcopy  Mem Copy");
    EXPECT_EQ(output.outLines[2 + TEST_COUNT + DEFAULT_SIZE_INDEX],
              "  100   100 Mega Byte  (default)");
    output.outLines.clear();

    EXPECT_EQ(run({"--version"}), 0);
    ASSERT_EQ(output.outLines.size(), 1u);
    EXPECT_EQ(output.outLines[0].rfind("quillory 1.", 0), 0u) << output.outLines[0];
    EXPECT_EQ(machine.passes, 0);
    EXPECT_TRUE(output.errLines.empty());
}

}  // namespace
