/*
 * Covers the ways a Team ends early, by a stop flag, a refused block or a refused CPU, and the
 * sums made from a finished cycle. The early endings run on FakeTeamMachine, with the Team living
 * inside the timed body so that it is destroyed before the blocks are counted. The sums are
 * checked on cycles filled in by hand, without threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/team_runner.h"
#include "tests/engine/team_fakes.h"

namespace {

constexpr std::size_t BYTES = 64 * 1024;
constexpr std::uint64_t MS = 1000000;

const PassKernel& wordsKernel() { return allKernels().front(); }

// Sets only a budget too large to matter and leaves the cycle time at its default.
TeamCycleRule secondCycles() {
    TeamCycleRule rule;
    rule.passBudget = 100000;
    return rule;
}

TEST(TeamStop, ATokenSetMidCycleEndsItAtEachThreadsNextReading) {
    FakeTeamMachine machine;
    machine.passNs = 1 * MS;
    std::atomic<bool> stop{false};
    std::atomic<int> passes{0}, passesAfterStop{0};
    machine.afterPass = [&] {
        // The flag is read before the count goes up, so the 250th pass, which sets it, is not
        // itself counted as late. Both counters are atomic because this runs on whichever thread
        // made the pass.
        if (stop) ++passesAfterStop;
        if (++passes == 250) stop = true;
    };
    withinSeconds(30, [&] {
        Team team(machine, stop);
        ASSERT_EQ(team.start(TeamPlan{BYTES, 2, {0, 1, 2}}), TeamStart::Ready);
        TeamCycle first;
        // The first cycle runs to its second's end; the stop comes in the second.
        ASSERT_TRUE(team.runCycle(
            *findTest("fill"), wordsKernel(),
            [] {
                TeamCycleRule r = secondCycles();
                // At 1 ms a pass this cycle ends after some fifty passes, well short of the 250
                // that trigger the stop.
                r.cycleNs = 50 * MS;
                return r;
            }(),
            first));
        TeamCycle second;
        EXPECT_FALSE(team.runCycle(*findTest("fill"), wordsKernel(), secondCycles(), second));
        EXPECT_TRUE(second.threads.empty()) << "a stopped cycle is not counted";
        // The flag stays set, so a further cycle is refused as well.
        EXPECT_FALSE(team.runCycle(*findTest("fill"), wordsKernel(), secondCycles(), second));
    });
    // Each of the three threads finishes at most the pass it was in.
    EXPECT_LE(passesAfterStop.load(), 3);
    // The 250 passes and at most three late ones take 253 ms of the fake clock.
    EXPECT_LT(machine.now.load(), 5000 + 400 * MS);
    expectEveryBlockBack(machine);
}

struct RefusalCase {
    int refusedObtain;  // 1-based, counted over all threads
    int threads;
};

// GoogleTest finds this by argument type and uses it to describe the parameter when a test fails.
void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << "obtain " << c.refusedObtain << " of " << c.threads << " threads refused";
}

class OneRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(OneRefusal, ReleasesEveryBufferOfEveryThread) {
    const RefusalCase c = GetParam();
    FakeTeamMachine machine;
    std::atomic<int> asked{0};
    // Exactly one request is refused, on whichever thread makes it; the others succeed, so there
    // are blocks to hand back. With 4 threads and 2 buffers each, refusing number 8 strikes the
    // very last request.
    machine.counting.refuse = [&](std::uint32_t) { return ++asked == c.refusedObtain; };
    std::atomic<bool> stop{false};
    withinSeconds(30, [&] {
        Team team(machine, stop);
        // Every CPU is -1, so binding cannot fail and memory is the only reason left.
        EXPECT_EQ(team.start(TeamPlan{BYTES, 2, std::vector<int>(c.threads, -1)}),
                  TeamStart::NoMemory);
        // A failed start leaves a team of no threads, which then refuses to run a cycle even
        // though stop is not set.
        EXPECT_EQ(team.size(), 0);
        TeamCycle cycle;
        EXPECT_FALSE(team.runCycle(*findTest("fill"), wordsKernel(), secondCycles(), cycle));
    });
    // Shows that the planned request was reached and really refused.
    EXPECT_EQ(machine.counting.counts().refusals, 1);
    EXPECT_TRUE(machine.takePasses().empty());
    expectEveryBlockBack(machine);
}

INSTANTIATE_TEST_SUITE_P(Cases, OneRefusal,
                         testing::Values(RefusalCase{1, 1}, RefusalCase{2, 1}, RefusalCase{1, 4},
                                         RefusalCase{4, 4}, RefusalCase{8, 4}, RefusalCase{5, 3}),
                         [](const testing::TestParamInfo<RefusalCase>& p) {
                             return "Obtain" + std::to_string(p.param.refusedObtain) + "Of" +
                                    std::to_string(p.param.threads) + "Threads";
                         });

TEST(TeamStop, ACpuThatCannotBeHadEndsTheStartAndReleasesAll) {
    FakeTeamMachine machine;
    machine.refuseCpu = [](int cpu) { return cpu == 2; };
    std::atomic<bool> stop{false};
    withinSeconds(30, [&] {
        Team team(machine, stop);
        // CPUs 0, 1 and 3 can be bound, yet one refusal fails the whole start.
        EXPECT_EQ(team.start(TeamPlan{BYTES, 2, {0, 1, 2, 3}}), TeamStart::NoCpu);
        // The same team starts again on CPUs it can have.
        EXPECT_EQ(team.start(TeamPlan{BYTES, 2, {0, 1}}), TeamStart::Ready);
        EXPECT_EQ(team.size(), 2);
    });
    expectEveryBlockBack(machine);
}

TEST(TeamStop, AStopBeforeTheFirstCycleRunsNoPass) {
    FakeTeamMachine machine;
    std::atomic<bool> stop{false};
    withinSeconds(30, [&] {
        Team team(machine, stop);
        ASSERT_EQ(team.start(TeamPlan{BYTES, 2, {-1, -1}}), TeamStart::Ready);
        // The threads are already up and hold their buffers when the flag is set.
        stop = true;
        TeamCycle cycle;
        EXPECT_FALSE(team.runCycle(*findTest("fill"), wordsKernel(), secondCycles(), cycle));
    });
    EXPECT_TRUE(machine.takePasses().empty());
    expectEveryBlockBack(machine);
}

struct TotalCase {
    // Each entry gives the CPU, passes, bytes and end time in nanoseconds, in that order.
    std::vector<ThreadRun> threads;
    std::uint64_t totalBytes;
    std::uint64_t elapsedNs;
    double teamRate;
};

void PrintTo(const TotalCase& c, std::ostream* out) { *out << c.threads.size() << " threads"; }

class TeamTotals : public testing::TestWithParam<TotalCase> {};

TEST_P(TeamTotals, AllBytesOverTheTimeToTheLastThreadsEnd) {
    TeamCycle cycle;
    cycle.threads = GetParam().threads;
    // Fills in totalBytes and elapsedNs from the threads; the rate below is worked out from those
    // two.
    totalTeamCycle(cycle);
    EXPECT_EQ(cycle.totalBytes, GetParam().totalBytes);
    EXPECT_EQ(cycle.elapsedNs, GetParam().elapsedNs);
    EXPECT_DOUBLE_EQ(teamBytesPerSecond(cycle), GetParam().teamRate);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TeamTotals,
    testing::Values(
        TotalCase{{{0, 10, 10000000000ull, 1000000000}}, 10000000000ull, 1000000000, 1e10},
        // The slower thread's end is the team's end.
        TotalCase{{{0, 10, 10000000000ull, 1000000000}, {1, 12, 12000000000ull, 1200000000}},
                  22000000000ull,
                  1200000000,
                  22e9 / 1.2},
        TotalCase{{}, 0, 1, 0.0}),
    [](const testing::TestParamInfo<TotalCase>& p) {
        // The name is made from the thread count alone, so two cases with equally many threads
        // would clash, which GoogleTest rejects.
        return std::to_string(p.param.threads.size()) + "Threads";
    });

TEST(TeamTotals, TheDialogsResultLineReadsTheWholeInMilliseconds) {
    TeamCycle cycle;
    cycle.totalBytes = 40800000000ull;
    cycle.elapsedNs = 1000400000;
    EXPECT_EQ(tallyOf(cycle).elapsedMs, 1000u);
    EXPECT_EQ(tallyOf(cycle).totalBytes, 40800000000ull);
    // Half a millisecond rounds up: 1000.4 ms gives 1000 and 1000.5 ms gives 1001.
    cycle.elapsedNs = 1000500000;
    EXPECT_EQ(tallyOf(cycle).elapsedMs, 1001u);
    // A single nanosecond reads as 1 ms, so a cycle that took any time does not show as zero.
    cycle.elapsedNs = 1;
    EXPECT_EQ(tallyOf(cycle).elapsedMs, 1u);
}

TEST(TeamTotals, EachThreadsRateIsItsOwnBytesOverItsOwnEnd) {
    EXPECT_DOUBLE_EQ(threadBytesPerSecond(ThreadRun{0, 12, 12000000000ull, 1200000000}), 1e10);
    // A run with no bytes and no end time gives a rate of 0 instead of dividing by zero.
    EXPECT_DOUBLE_EQ(threadBytesPerSecond(ThreadRun{}), 0.0);
}

}  // namespace
