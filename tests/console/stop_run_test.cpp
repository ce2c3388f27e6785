// Stop requests on a steady fake machine: each ends the run after the cycle
// it came in, with a summary of the cycles shown and 128 + its signal.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "console/sys/interrupt.h"
#include "engine/measurement_worker.h"
#include "tests/common/result_line.h"
#include "tests/console/tool_run_fixture.h"

namespace {

using nlohmann::json;
using StopRun = ToolRunTest<SteadyMachine>;

TEST_F(StopRun, AStopEndsWithASummaryOfTheCyclesShownAndItsSignalsCode) {
    const struct {
        int signal;
        int code;
    } cases[] = {{SIGNAL_INT, 130}, {SIGNAL_TERM, 143}, {SIGNAL_HUP, 129}, {SIGNAL_BREAK, 149}};
    for (const auto& c : cases) {
        clearInterrupt();
        output.outLines.clear();
        machine.passes = 0;
        // A stop in the middle of the third cycle.
        machine.afterPass = [&] {
            if (machine.passes == 250) requestInterrupt(c.signal);
        };
        EXPECT_EQ(run({}), c.code) << c.signal;
        ASSERT_EQ(output.outLines.size(), 3u);
        const auto second = parseLabelledResultLine(output.outLines[1]);
        ASSERT_TRUE(second) << output.outLines[1];
        EXPECT_EQ(second->line.loop, 2);
        EXPECT_EQ(output.outLines[2].rfind("Summary: Fill Memory on 100 Mega Byte, 2 cycles: ", 0),
                  0u);
        EXPECT_EQ(machine.passes, 300);  // the third cycle ran to its end, unshown
        EXPECT_EQ(machine.live, 0);
        EXPECT_EQ(consoleRunFlag().load(), 0);
    }
}

TEST_F(StopRun, TheFirstStopNamesTheCode) {
    machine.afterPass = [] {
        requestInterrupt(SIGNAL_TERM);
        requestInterrupt(SIGNAL_INT);
    };
    EXPECT_EQ(run({}), 143);
}

TEST_F(StopRun, CtrlCBeforeTheFirstLineStillSummarises) {
    machine.afterPass = [] { requestInterrupt(); };
    EXPECT_EQ(run({"--cycles", "5"}), EXIT_INTERRUPTED);
    const std::vector<std::string> expected{
        "Summary: Fill Memory on 100 Mega Byte, no cycle completed"};
    EXPECT_EQ(output.outLines, expected);
}

TEST_F(StopRun, CtrlCDuringAllStopsAtOnceWithTheTableSoFar) {
    facts.caches.clear();
    machine.afterPass = [this] {
        if (machine.passes == 101 + 100 + 50) requestInterrupt();  // inside Fill on 100 MB
    };
    EXPECT_EQ(run({"--all", "--cycles", "1", "--format", "json"}), EXIT_INTERRUPTED);
    // The run record, and cycle and summary of Fill on 1 MB and on 10 MB, and
    // the summary of the cycle cut short.
    ASSERT_EQ(output.outLines.size(), 1u + 4 + 1);
    EXPECT_EQ(json::parse(output.outLines[5])["cycles"], 0);
    ASSERT_EQ(output.errLines.size(), 3u + 6);
    EXPECT_EQ(output.errLines[2], "Summary: Fill Memory on 100 Mega Byte, no cycle completed");
    EXPECT_EQ(output.errLines[5], "Fill Memory     0.10     1.00        -        -");
    EXPECT_EQ(machine.live, 0);
}

}  // namespace
