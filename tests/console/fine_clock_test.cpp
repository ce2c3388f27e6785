// The records carry each cycle on the finer clock, the dialog's measurement
// and a team's alike, while the text lines stay those of the millisecond
// tick. Both fake clocks run a little slower than whole milliseconds, so a
// figure from the tick and one from the finer clock differ.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "tests/console/tool_run_fixture.h"

namespace {

using nlohmann::json;

// The dialog's passes take 10 ms on the tick and 10.003 ms on this clock.
constexpr std::uint64_t FINE_PASS_NS = 10003000;
std::uint64_t fineNow = 0;
std::uint64_t fineClock() { return fineNow; }

class FineClock : public ToolRunTest<SteadyMachine> {
protected:
    void SetUp() override {
        ToolRunTest::SetUp();
        fineNow = 123456789;
        machine.afterPass = [] { fineNow += FINE_PASS_NS; };
        team.passNs = 1000300;  // a team pass: 1.0003 ms on the team's own clock
        fineClockNs = fineClock;
    }
};

struct Case {
    const char* what;
    std::vector<std::string> args;  // a run of two cycles
    std::uint64_t cycleNs;          // what each cycle lasted on the finer clock
};

const Case CASES[] = {
    // 1 MB: 101 passes of 10 ms, the first past the second.
    {"the dialog's", {"--size", "1"}, 101 * FINE_PASS_NS},
    // The team's: one thread, 1000 passes, the first reading past the second.
    {"a team's", {"--size", "1", "--kernel", "sse2"}, 1000 * 1000300},
};

TEST_F(FineClock, RecordsCarryTheFinerClockAndItsFigure) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        output.outLines.clear();
        std::vector<std::string> args = c.args;
        for (const char* more : {"--cycles", "2", "--format", "json"}) args.push_back(more);
        ASSERT_EQ(run(args), 0);
        ASSERT_EQ(output.outLines.size(), 4u);
        for (int n = 1; n <= 2; ++n) {
            const json cycle = json::parse(output.outLines[n]);
            const std::uint64_t bytes = cycle["bytes"].get<std::uint64_t>();
            const std::uint64_t ms = cycle["milliseconds"].get<std::uint64_t>();
            EXPECT_EQ(cycle["nanoseconds"], c.cycleNs);
            EXPECT_EQ(cycle["bytes_per_second"],
                      static_cast<std::uint64_t>(static_cast<double>(bytes) * 1e9 /
                                                 static_cast<double>(c.cycleNs)));
            EXPECT_NE(cycle["bytes_per_second"], bytes * 1000 / ms) << "not the tick's figure";
            // gb_per_second is the dialog's decimal, on its tick.
            const double dialog = static_cast<double>(bytes) / static_cast<double>(ms) / 1048576.0;
            EXPECT_NEAR(cycle["gb_per_second"].get<double>(), dialog, 0.005);
        }
    }
}

TEST_F(FineClock, CsvRowsEndWithTheFinerClock) {
    EXPECT_EQ(run({"--size", "1", "--cycles", "1", "--format", "csv"}), 0);
    ASSERT_EQ(output.outLines.size(), 2u);
    EXPECT_EQ(output.outLines[1],
              "Fill Memory,1,1,105906176,1010,104826152,1048576,0.10,1,words,2097152,1010303000,");
}

TEST_F(FineClock, TheTextLinesAreTheTicksWhateverTheFinerClock) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        for (const char* more : {"--cycles", "2"}) args.push_back(more);
        output.outLines.clear();
        ASSERT_EQ(run(args), 0);
        const std::vector<std::string> timedFinely = output.outLines;
        output.outLines.clear();
        fineClockNs = nullptr;
        ASSERT_EQ(run(args), 0);
        fineClockNs = fineClock;
        EXPECT_EQ(timedFinely, output.outLines);
        ASSERT_FALSE(timedFinely.empty());
    }
}

}  // namespace
