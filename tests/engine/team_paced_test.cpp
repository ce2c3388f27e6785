// The team's paced cycles on the fake machine whose passes run side by
// side: every pass lasts as long as the slowest thread's, the threads end
// together, a stop ends the cycle at the barrier after the pass it came
// in, and every buffer goes back.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/team_runner.h"
#include "tests/engine/team_fakes.h"

namespace {

constexpr std::size_t BYTES = 64 * 1024;
constexpr std::uint64_t MS = 1000000;

const PassKernel& wordsKernel() { return allKernels().front(); }

TeamCycleRule pacedRule(std::uint64_t cycleNs, std::int64_t budget) {
    TeamCycleRule rule;
    rule.cycleNs = cycleNs;
    rule.passBudget = budget;
    rule.paced = true;
    return rule;
}

struct PacedRig {
    FakeTeamMachine machine;
    std::atomic<bool> stop{false};
    Team team{machine, stop};

    explicit PacedRig(std::map<int, std::uint64_t> costs) { machine.cpuNs = std::move(costs); }

    void expectEverythingBack() {
        team.finish();
        expectEveryBlockBack(machine);
        EXPECT_EQ(machine.releasedByOthers(), 0);
    }
};

TEST(TeamPaced, EveryPassTakesTheSlowestThreadsTimeAndTheThreadsEndTogether) {
    PacedRig rig({{0, 3 * MS}, {1, 7 * MS}, {2, 5 * MS}});
    withinSeconds(30, [&] {
        ASSERT_EQ(rig.team.start(TeamPlan{BYTES, 2, {0, 1, 2}}), TeamStart::Ready);
        for (int c = 0; c < 2; ++c) {
            TeamCycle cycle;
            ASSERT_TRUE(rig.team.runCycle(*findTest("copy"), wordsKernel(),
                                          pacedRule(100 * MS, 1000), cycle));
            // The first reading past 100 ms comes after the 15th pass.
            EXPECT_EQ(cycle.passNs, std::vector<std::uint64_t>(15, 7 * MS)) << "cycle " << c;
            for (const ThreadRun& run : cycle.threads) {
                EXPECT_EQ(run.passes, 15);
                EXPECT_EQ(run.endNs, 105 * MS);
                EXPECT_EQ(run.bytes, 15 * BYTES);
            }
            EXPECT_EQ(cycle.elapsedNs, 105 * MS);
            EXPECT_EQ(cycle.totalBytes, 45 * BYTES);
        }
        // Unpaced on the same team: no pass times.
        TeamCycleRule own = pacedRule(20 * MS, 1000);
        own.paced = false;
        TeamCycle cycle;
        ASSERT_TRUE(rig.team.runCycle(*findTest("copy"), wordsKernel(), own, cycle));
        EXPECT_TRUE(cycle.passNs.empty());
    });
    rig.expectEverythingBack();
}

// Each pass of the thread on CPU 1 costs more than the one before; the
// thread on CPU 0 stays at 4 ms: the passes' times follow the slower.
TEST(TeamPaced, ThePassTimeIsWhicheverThreadIsSlowestInThatPass) {
    PacedRig rig({{0, 4 * MS}, {1, 1 * MS}});
    rig.machine.afterPass = [&] {
        if (rig.machine.boundCpus()[std::this_thread::get_id()] == 1) rig.machine.cpuNs[1] += MS;
    };
    withinSeconds(30, [&] {
        ASSERT_EQ(rig.team.start(TeamPlan{BYTES, 2, {0, 1}}), TeamStart::Ready);
        TeamCycle cycle;
        ASSERT_TRUE(
            rig.team.runCycle(*findTest("fill"), wordsKernel(), pacedRule(1000 * MS, 6), cycle));
        const std::vector<std::uint64_t> expected = {4 * MS, 4 * MS, 4 * MS,
                                                     4 * MS, 5 * MS, 6 * MS};
        EXPECT_EQ(cycle.passNs, expected);
        for (const ThreadRun& run : cycle.threads) EXPECT_EQ(run.passes, 6) << "the budget";
    });
    rig.expectEverythingBack();
}

TEST(TeamPaced, AStopEndsTheCycleAtTheBarrierAfterThePassItCameIn) {
    PacedRig rig({{0, 2 * MS}, {1, 2 * MS}, {2, 2 * MS}});
    std::atomic<int> passes{0};
    rig.machine.afterPass = [&] {
        if (++passes == 7) rig.stop = true;  // in the third round of three passes
    };
    withinSeconds(30, [&] {
        ASSERT_EQ(rig.team.start(TeamPlan{BYTES, 3, {0, 1, 2}}), TeamStart::Ready);
        TeamCycle cycle;
        EXPECT_FALSE(
            rig.team.runCycle(*findTest("add"), wordsKernel(), pacedRule(1000 * MS, 1000), cycle));
        EXPECT_TRUE(cycle.threads.empty()) << "a stopped cycle is not counted";
    });
    EXPECT_EQ(passes.load(), 9) << "the round the stop came in ends; no other begins";
    rig.expectEverythingBack();
}

}  // namespace
