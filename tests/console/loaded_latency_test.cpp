// --loaded-latency: the plan it makes or why it is refused, and its run on a
// fake machine as text, json and csv, stopped or whole.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "console/cli/run_plan.h"
#include "console/report/loaded_chart.h"
#include "console/run/loaded_latency.h"
#include "console/sys/interrupt.h"
#include "tests/console/console_fakes.h"
#include "tests/engine/team_fakes.h"

namespace {

using Args = std::vector<std::string>;

// Four CPUs in two cores of one package.
MachineView fourCpus() {
    MachineView view;
    // The second value, id % 2, is the core: CPUs 0 and 2 share one core, CPUs 1 and 3 the other.
    // The runs below count on this shape: with every CPU taken they expect three load threads and
    // the chase on CPU 3.
    for (int id = 0; id < 4; ++id) view.topology.cpus.push_back({id, id % 2, 0, 0, id / 2});
    view.features = FEATURE_SSE2 | FEATURE_AVX2;
    return view;
}

// One command line and the plan it must give. `threads` counts the whole team, the chase included,
// so 4 here is the run that later reports a load of 3 threads. `bytes` is the size for each
// thread, not for the team.
struct PlanCase {
    Args args;
    std::vector<std::string> mixes;
    int threads;
    std::uint64_t bytes;
};

class LoadedPlanCase : public testing::TestWithParam<PlanCase> {};

TEST_P(LoadedPlanCase, ShapesTheRun) {
    const PlanCase c = GetParam();
    const PlanParse parsed = parsePlan(c.args, fourCpus());
    // ASSERT, not EXPECT: the fields of the plan are read only once the parse has succeeded, and a
    // failure prints the parser's own message.
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.plan.action, PlanAction::LoadedLatency);
    std::vector<std::string> mixes;
    for (const TestRow* test : parsed.plan.tests) mixes.push_back(test->name);
    EXPECT_EQ(mixes, c.mixes);
    EXPECT_EQ(parsed.plan.team().size(), c.threads);
    EXPECT_EQ(parsed.plan.bytes, c.bytes);
    // The load's kernel is the fastest by a trial unless one is named.
    EXPECT_EQ(parsed.plan.kernel, nullptr);
    EXPECT_EQ(parsed.plan.kernelName, "auto");
    // Pinned, the chase's CPU a core of its own, none shared with the load.
    const std::vector<int>& cpus = parsed.plan.team().cpus;
    // A CPU given to two threads would make the set smaller than the list: 3, 0, 1, 1 leaves three
    // values out of four.
    EXPECT_EQ(std::set<int>(cpus.begin(), cpus.end()).size(), cpus.size());
    EXPECT_NE(cpus.front(), -1);
}

// Without --size the plan takes 100 << 20 = 104,857,600 bytes, and 8M means 8 << 20 = 8,388,608,
// so the suffix is binary. Without --threads the team is all four CPUs, the same as --threads=all.
// Naming the kernel "auto" must leave the kernel pointer null, just as naming none does.
INSTANTIATE_TEST_SUITE_P(
    Lines, LoadedPlanCase,
    testing::Values(PlanCase{{"--loaded-latency"}, {"read"}, 4, 100ull << 20},
                    PlanCase{{"--loaded-latency", "--threads", "3"}, {"read"}, 3, 100ull << 20},
                    PlanCase{{"--loaded-latency", "--test", "copy,triad", "--size", "8M"},
                             {"copy", "triad"},
                             4,
                             8ull << 20},
                    PlanCase{{"--threads=all", "--loaded-latency", "--plot", "x.svg"},
                             {"read"},
                             4,
                             100ull << 20},
                    PlanCase{{"--loaded-latency", "--kernel", "auto"}, {"read"}, 4, 100ull << 20}));

TEST(LoadedPlan, AKernelNamedIsTheLoads) {
    const PlanParse parsed = parsePlan({"--loaded-latency", "--kernel", "sse2"}, fourCpus());
    ASSERT_TRUE(parsed.ok) << parsed.error;
    ASSERT_NE(parsed.plan.kernel, nullptr);
    EXPECT_STREQ(parsed.plan.kernel->name, "sse2");
}

// `says` needs to be only a part of the error, so the wording around it may change without
// breaking a case.
struct RefusedCase {
    Args args;
    std::string says;  // a part of the one line
};

class LoadedRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(LoadedRefused, SaysWhy) {
    const RefusedCase c = GetParam();
    const PlanParse parsed = parsePlan(c.args, fourCpus());
    ASSERT_FALSE(parsed.ok);
    EXPECT_NE(parsed.error.find(c.says), std::string::npos) << parsed.error;
}

// A single thread is refused because the chase takes one and the load needs at least one more. A
// list such as 2,4 is refused because one run has one team, and latency because it is no mix the
// load can run.
INSTANTIATE_TEST_SUITE_P(
    Lines, LoadedRefused,
    testing::Values(RefusedCase{{"--loaded-latency", "--threads", "1"}, "two threads at least"},
                    RefusedCase{{"--loaded-latency", "--threads", "2,4"}, "one count"},
                    RefusedCase{{"--loaded-latency", "--test", "latency"}, "not latency"},
                    RefusedCase{{"--loaded-latency", "--sweep"}, "and --sweep are two"},
                    RefusedCase{{"--loaded-latency", "--stream"}, "and --stream are two"},
                    RefusedCase{{"--loaded-latency=1"}, "takes no value"}));

// Every load thread pauses on it at once: its clock is one atomic count.
class FixedPauses : public PauseClock {
public:
    // Time moves only when somebody pauses, 2 ns an iteration. A calibration against this clock
    // therefore gives exactly 2.00 ns, and a delay of 100 ns comes to 50 pauses. The count is
    // atomic because the load threads add to it together and no addition may be lost.
    std::uint64_t nowNs() override { return now.load(); }
    void pause(std::uint64_t iterations) override { now += iterations * 2; }
    std::atomic<std::uint64_t> now{0};
};

// A chase that takes a block and answers at once with figures that grow a
// step at a time.
class CountingChaser : public Chaser {
public:
    bool prepare(TeamMachine& machine, std::size_t bytes) override {
        block = machine.obtain(bytes);
        return block != nullptr;
    }
    bool measure(std::uint64_t, std::uint64_t, int, const std::atomic<bool>& stop,
                 Spread& ns) override {
        // The count goes up after its old value is used, so the first call answers 100 (99-101)
        // and the next ones 110, 120 and 130. The run measures the chase alone first, which puts
        // the step of no delay at 110. An extra call to measure would shift every figure the tests
        // expect.
        const double at = 100.0 + 10 * calls++;
        ns = Spread{at, at - 1, at + 1};
        return !stop.load();
    }
    void release(TeamMachine& machine) override { machine.release(block, 0); }
    void* block = nullptr;
    std::atomic<int> calls{0};  // the load threads read it while the chase counts
};

// What a run needs, built anew for each test because the chaser's call count and the stop flag
// carry over from one run to the next. Members are initialised in the order they are declared, so
// `worker` and `output` must stay above `context`, which is built from them.
struct LoadedToolRig {
    FakeTeamMachine machine;
    FixedPauses pauses;
    CountingChaser chaser;
    SteadyMachine worker;
    CapturedOutput output;
    ToolContext context{worker, output, "quillory", fixedFacts(), false};
    std::atomic<bool> stop{false};

    int run(const Args& args) {
        // The interrupt state belongs to the process and not to the rig, so a request left by an
        // earlier test would otherwise count against this run.
        clearInterrupt();
        const PlanParse parsed = parsePlan(args, fourCpus());
        EXPECT_TRUE(parsed.ok) << parsed.error;
        // The three delays are the steps of each mix: no delay, 100 ns and 5000 ns. The line
        // counts and the delay_ns values expected below follow from this list.
        LoadedTools tools{machine, pauses, chaser, stop, {0, 100, 5000}};
        int code = -1;
        withinSeconds(60, [&] { code = runLoadedLatency(parsed.plan, tools, context); });
        return code;
    }
};

TEST(LoadedLatencyRun, TextGivesAHeadingTheFiguresAloneARowAStepAndASummary) {
    LoadedToolRig rig;
    rig.machine.passNs = 100000;
    ASSERT_EQ(rig.run({"--loaded-latency", "--size", "64K"}), 0);
    const std::vector<std::string>& out = rig.output.outLines;
    // The pause line; the heading, the figures alone and the column titles; a row for each of the
    // three delays; two lines of summary. So out[4] to out[6] are the rows, and out[5] is the 100
    // ns step with the chaser's third answer, 120.0.
    ASSERT_EQ(out.size(), 1u + 3 + 3 + 2) << testing::PrintToString(out);
    EXPECT_EQ(out[0], "A pause iteration takes 2.00 ns here.");
    // The fake machine's kernels all run alike: the trial keeps the prior's first.
    EXPECT_EQ(out[1],
              "Read Memory loaded by 3 threads, 64 KiB each, kernel avx2 (auto); the chase on "
              "CPU 3");
    // rfind from position 0 can match only at the start of the line, so this is a prefix test. The
    // bandwidth that follows is left open.
    EXPECT_EQ(out[2].rfind("Alone: latency 100.0 ns (99.0-101.0), Read Memory at ", 0), 0u)
        << out[2];
    // Delay, pauses a line, latency, its range, bandwidth.
    EXPECT_EQ(out[5].substr(0, 46), "       100          50.00        120.0    (119");
    EXPECT_EQ(out[7].rfind("Summary: Read Memory with no delay: latency 110.0 ns (110.0 %", 0), 0u)
        << out[7];
    EXPECT_TRUE(rig.output.errLines.empty()) << testing::PrintToString(rig.output.errLines);
    expectEveryBlockBack(rig.machine);
}

TEST(LoadedLatencyRun, JsonGivesTheRunRecordThenALoadedRecordAStepOfEachMix) {
    LoadedToolRig rig;
    rig.machine.passNs = 100000;
    ASSERT_EQ(
        rig.run({"--loaded-latency", "--size", "64K", "--test", "read,copy", "--format", "json"}),
        0);
    const std::vector<std::string>& out = rig.output.outLines;
    ASSERT_EQ(out.size(), 1u + 2 * 3);
    EXPECT_EQ(nlohmann::json::parse(out[0])["record"], "run");
    const char* mixes[] = {"read", "copy"};
    // Record 0 is the run's, so i - 1 counts the steps: the quotient by 3 picks the mix and the
    // remainder the delay. For i = 5 that is 4 / 3 = 1, copy, and 4 % 3 = 1, the 100 ns delay.
    for (std::size_t i = 1; i < out.size(); ++i) {
        const nlohmann::json record = nlohmann::json::parse(out[i]);
        EXPECT_EQ(record["record"], "loaded");
        EXPECT_EQ(record["test"], mixes[(i - 1) / 3]);
        EXPECT_EQ(record["load_threads"], 3);
        EXPECT_EQ(record["chase_cpu"], 3);
        EXPECT_EQ(record["size_bytes"], 65536);
        EXPECT_EQ(record["delay_ns"], std::vector<double>({0, 100, 5000})[(i - 1) % 3]);
        EXPECT_GT(record["load_bytes_per_second"].get<double>(), 0);
        EXPECT_LE(record["latency_low_ns"].get<double>(), record["latency_ns"].get<double>());
        EXPECT_GE(record["latency_high_ns"].get<double>(), record["latency_ns"].get<double>());
        EXPECT_TRUE(record["unloaded_latency_ns"].is_number());
        EXPECT_TRUE(record["peak_bytes_per_second"].is_number());
    }
    // What people read goes to standard error beside the records.
    EXPECT_FALSE(rig.output.errLines.empty());
}

TEST(LoadedLatencyRun, CsvRowsMatchTheirHeader) {
    LoadedToolRig rig;
    rig.machine.passNs = 100000;
    ASSERT_EQ(rig.run({"--loaded-latency", "--size", "64K", "--test", "3:1", "--kernel", "words",
                       "--format", "csv"}),
              0);
    const std::vector<std::string>& out = rig.output.outLines;
    ASSERT_EQ(out.size(), 4u);
    // Fields are counted by their commas, so a value with a comma inside it would show up as a row
    // wider than the header.
    auto fields = [](const std::string& line) {
        return static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1;
    };
    for (const std::string& row : out) EXPECT_EQ(fields(row), fields(out[0])) << row;
    EXPECT_EQ(out[1].rfind("3:1,words,3,3,65536,0.000,0.0,", 0), 0u) << out[1];
}

TEST(LoadedLatencyRun, AStopEndsTheRunWithItsExitCodeAndKeepsTheStepsMeasured) {
    LoadedToolRig rig;
    rig.machine.passNs = 100000;
    // Stopped by a pass of the second step.
    rig.machine.afterPass = [&] {
        // The chaser has been called once alone, once for the first step and once for the second
        // when the count is 3. The condition may hold for several passes, which does no harm since
        // the first request is the one kept. The request is made before the flag goes up, so
        // whoever sees the stop can already find it.
        if (rig.chaser.calls == 3) {
            requestInterrupt();
            rig.stop.store(true);
        }
    };
    EXPECT_EQ(rig.run({"--loaded-latency", "--size", "64K"}), EXIT_INTERRUPTED);
    // Its one step, then its summary.
    ASSERT_EQ(rig.output.outLines.size(), 1u + 3 + 1 + 2);
    expectEveryBlockBack(rig.machine);
    // Leaves no request behind for the next test in this process.
    clearInterrupt();
}

}  // namespace

namespace {

struct AxisCase {
    double lowest, highest;
    double low, high, step;
};

class LoadedAxis : public testing::TestWithParam<AxisCase> {};

// The latency axis holds every figure with room either side, in round
// steps; it starts near the lowest figure unless 0 is as near.
TEST_P(LoadedAxis, StartsNearTheLowestFigure) {
    const AxisCase c = GetParam();
    const LatencyAxis axis = latencyAxis(c.lowest, c.highest);
    // Steps such as 0.05 have no exact binary value, so the ends and the step are compared within
    // 1e-9.
    EXPECT_NEAR(axis.low, c.low, 1e-9);
    EXPECT_NEAR(axis.high, c.high, 1e-9);
    EXPECT_NEAR(axis.step, c.step, 1e-9);
    EXPECT_LT(axis.low, c.lowest);
    EXPECT_GT(axis.high, c.highest);
    // The axis must be a whole number of steps long, at most 12: 140 to 260 by 20 gives 6.
    // Rounding the quotient and comparing finds an end that falls between two steps.
    const double steps = (axis.high - axis.low) / axis.step;
    EXPECT_NEAR(steps, std::round(steps), 1e-9);
    EXPECT_LE(steps, 12);
}

INSTANTIATE_TEST_SUITE_P(Figures, LoadedAxis,
                         testing::Values(AxisCase{160, 187, 150, 200, 10},  // a shallow knee
                                         AxisCase{165, 240, 140, 260, 20},
                                         AxisCase{165, 305, 100, 350, 50},
                                         AxisCase{100, 400, 0, 500, 100},  // a steep one
                                         AxisCase{1.2, 1.3, 1.15, 1.35, 0.05}));

}  // namespace
