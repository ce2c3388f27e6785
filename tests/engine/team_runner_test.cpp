/*
 * Runs unpaced cycles of a team on a fake machine whose single clock moves only by the cost of the
 * passes, so a lone thread's counts and times are exact and those of several threads have firm
 * bounds. A test starts a team from a plan, runs cycles under a rule, and compares the reported
 * result with the rule and with what the machine recorded. The team's work runs inside a time
 * limit, so a hang ends the program with a message. Afterwards the team is finished and its blocks
 * are checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

#include "engine/team_runner.h"
#include "tests/engine/team_fakes.h"

namespace {

constexpr std::size_t BYTES = 64 * 1024;
constexpr std::uint64_t MS = 1000000;

const PassKernel& wordsKernel() { return allKernels().front(); }

// The cycle ends at the deadline or once the budget is done, whichever comes first. A test of one
// therefore sets the other out of reach.
TeamCycleRule ruleOf(std::uint64_t cycleNs, std::int64_t budget) {
    TeamCycleRule rule;
    rule.cycleNs = cycleNs;
    rule.passBudget = budget;
    return rule;
}

// The team is built from the machine and the stop flag, so it is declared after them and destroyed
// before them.
struct TeamRig {
    FakeTeamMachine machine;
    std::atomic<bool> stop{false};
    Team team{machine, stop};

    // The team is finished before the counting, because blocks it still held would show up as
    // live.
    void expectEverythingBack() {
        team.finish();
        expectEveryBlockBack(machine);
        EXPECT_EQ(machine.releasedByOthers(), 0) << "a block went back through another thread";
    }
};

// The clock is read at 300, 600, 900 and 1200 ms. The fourth reading is the first past 1000 ms, so
// four passes run and the end is reported where it fell, not at the deadline.
TEST(TeamRunner, OneThreadEndsAtTheFirstReadingPastTheDeadline) {
    TeamRig rig;
    rig.machine.passNs = 300 * MS;
    // A failed ASSERT leaves only this lambda, so the check of the blocks below it still runs.
    withinSeconds(30, [&] {
        ASSERT_EQ(rig.team.start(TeamPlan{BYTES, 2, {0}}), TeamStart::Ready);
        TeamCycle cycle;
        ASSERT_TRUE(
            rig.team.runCycle(*findTest("fill"), wordsKernel(), ruleOf(1000 * MS, 100), cycle));
        ASSERT_EQ(cycle.threads.size(), 1u);
        EXPECT_EQ(cycle.threads[0].passes, 4);
        EXPECT_EQ(cycle.threads[0].endNs, 1200 * MS);
        EXPECT_EQ(cycle.elapsedNs, 1200 * MS);
        EXPECT_EQ(cycle.totalBytes, 4 * BYTES);
        EXPECT_EQ(cycle.threads[0].cpu, 0);
    });
    rig.expectEverythingBack();
}

TEST(TeamRunner, ThreadsStartEachCycleTogetherAndEndAtTheCommonDeadline) {
    TeamRig rig;
    rig.machine.passNs = 10 * MS;
    // Out of order on purpose: the results must follow the plan's order, not the CPU numbers.
    const std::vector<int> cpus = {3, 1, 2};
    withinSeconds(30, [&] {
        ASSERT_EQ(rig.team.start(TeamPlan{BYTES, 2, cpus}), TeamStart::Ready);
        std::uint64_t previousEnd = 0;
        for (int c = 0; c < 3; ++c) {
            TeamCycle cycle;
            ASSERT_TRUE(
                rig.team.runCycle(*findTest("copy"), wordsKernel(), ruleOf(100 * MS, 1000), cycle));
            // Taking the passes also empties the record, so the next turn sees only its own
            // cycle's.
            const std::vector<FakeTeamMachine::Pass> passes = rig.machine.takePasses();
            // Nothing of this cycle ran before its start, and its start came
            // after every thread had ended the cycle before.
            EXPECT_GE(cycle.startNs, previousEnd);
            for (const auto& p : passes) EXPECT_GE(p.at, cycle.startNs);
            std::uint64_t bytes = 0, last = 0;
            for (std::size_t t = 0; t < cpus.size(); ++t) {
                const ThreadRun& run = cycle.threads[t];
                EXPECT_EQ(run.cpu, cpus[t]);
                // Ten passes bring the clock to exactly 100 ms, which is not yet past the
                // deadline. The bound after it is 130 ms, since the passes of all three threads
                // move the same clock.
                EXPECT_GT(run.endNs, 100 * MS) << "thread " << t << " stopped before the deadline";
                // At most one pass of every thread lies past the deadline.
                EXPECT_LE(run.endNs, 100 * MS + cpus.size() * 10 * MS) << "thread " << t;
                EXPECT_EQ(run.bytes, static_cast<std::uint64_t>(run.passes) * BYTES);
                bytes += run.bytes;
                last = std::max(last, run.endNs);
            }
            // The machine's own record of passes is set against the bytes the threads report.
            EXPECT_EQ(passes.size() * BYTES, bytes);
            EXPECT_EQ(cycle.totalBytes, bytes);
            EXPECT_EQ(cycle.elapsedNs, last);
            // The threads' ends count from the cycle's start, so the start is added to get a clock
            // time the next start can be compared with.
            previousEnd = cycle.startNs + last;
        }
    });
    rig.expectEverythingBack();
}

TEST(TeamRunner, EachThreadBindsThenObtainsAndPassesOverItsOwnBuffers) {
    TeamRig rig;
    const std::vector<int> cpus = {4, 5};
    withinSeconds(30, [&] {
        ASSERT_EQ(rig.team.start(TeamPlan{BYTES, 2, cpus}), TeamStart::Ready);
        TeamCycle cycle;
        ASSERT_TRUE(
            rig.team.runCycle(*findTest("fill"), wordsKernel(), ruleOf(5 * MS, 100), cycle));
    });
    const auto bound = rig.machine.boundCpus();
    // Read while the team still holds its blocks. Owners are kept by address, so two threads with
    // two live buffers each make four entries.
    const auto owners = rig.machine.owners();
    ASSERT_EQ(bound.size(), 2u);
    ASSERT_EQ(owners.size(), 4u);
    std::map<std::thread::id, int> blocksOf;
    for (const auto& [block, thread] : owners) {
        EXPECT_EQ(bound.count(thread), 1u) << "a block obtained by a thread that never bound";
        ++blocksOf[thread];
    }
    for (const auto& [thread, count] : blocksOf) EXPECT_EQ(count, 2);
    // The destination of a pass must belong to the thread that ran it, so no thread works on
    // another's buffers.
    for (const auto& p : rig.machine.takePasses()) EXPECT_EQ(owners.at(p.dest), p.thread);
    rig.expectEverythingBack();
}

TEST(TeamRunner, UnboundThreadsAreLeftWhereTheSystemPutsThem) {
    TeamRig rig;
    withinSeconds(30, [&] {
        ASSERT_EQ(rig.team.start(TeamPlan{BYTES, 2, {-1, -1}}), TeamStart::Ready);
        TeamCycle cycle;
        ASSERT_TRUE(
            rig.team.runCycle(*findTest("zero"), wordsKernel(), ruleOf(5 * MS, 100), cycle));
        EXPECT_EQ(cycle.threads[0].cpu, -1);
    });
    // The machine records each call to bind, even a refused one, so an empty map shows that -1 led
    // to no call at all.
    EXPECT_TRUE(rig.machine.boundCpus().empty());
    rig.expectEverythingBack();
}

// Five passes of 0.1 ms take 0.5 ms, far short of the 1000 ms deadline. In a team of four a thread
// may do more than five while it waits for the slowest, so only the lone thread's count is exact.
TEST(TeamRunner, TheBudgetEndsTheCycleOnceEveryThreadHasDoneIt) {
    for (const std::vector<int>& cpus : {std::vector<int>{0}, std::vector<int>{0, 1, 2, 3}}) {
        TeamRig rig;
        rig.machine.passNs = 100000;  // a batch of one pass
        withinSeconds(30, [&] {
            ASSERT_EQ(rig.team.start(TeamPlan{BYTES, 2, cpus}), TeamStart::Ready);
            TeamCycle cycle;
            ASSERT_TRUE(
                rig.team.runCycle(*findTest("read"), wordsKernel(), ruleOf(1000 * MS, 5), cycle));
            std::int64_t passes = 0;
            for (const ThreadRun& run : cycle.threads) {
                EXPECT_GE(run.passes, 5);
                passes += run.passes;
            }
            // One thread alone does its budget and no more, as the dialog's.
            if (cpus.size() == 1) EXPECT_EQ(passes, 5);
            EXPECT_EQ(cycle.totalBytes, static_cast<std::uint64_t>(passes) * BYTES);
            EXPECT_LT(cycle.elapsedNs, 1000 * MS) << "the deadline ended it, not the budget";
        });
        rig.expectEverythingBack();
    }
}

TEST(TeamRunner, ThreadsDoneWithTheirBudgetGoOnUntilEveryThreadIs) {
    TeamRig rig;
    rig.machine.passNs = 100000;
    std::atomic<int> fastPasses{0};
    std::atomic<bool> held{false};
    rig.machine.afterPass = [&] {
        // Threads are told apart by the CPU they bound to, which the plan below gives as 0 for the
        // fast one and 1 for the slow one.
        if (rig.machine.boundCpus()[std::this_thread::get_id()] == 0) {
            ++fastPasses;
            return;
        }
        // The slow thread's first pass lasts until the other has done four
        // budgets' worth, or, should it have stopped, a few seconds.
        if (held.exchange(true)) return;
        // This wait is in real time and leaves the fake clock alone, so the slow pass doesn't use
        // up the cycle's 1000 ms. The time limit keeps the test from hanging if the fast thread
        // has stopped.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (fastPasses.load() < 20 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    };
    withinSeconds(30, [&] {
        ASSERT_EQ(rig.team.start(TeamPlan{BYTES, 2, {0, 1}}), TeamStart::Ready);
        TeamCycle cycle;
        ASSERT_TRUE(
            rig.team.runCycle(*findTest("fill"), wordsKernel(), ruleOf(1000 * MS, 5), cycle));
        EXPECT_GE(cycle.threads[0].passes, 20) << "the thread done first waited";
        // The slow thread is the last to reach its budget, so the cycle is over with its fifth
        // pass and it does no extra ones.
        EXPECT_EQ(cycle.threads[1].passes, 5);
        EXPECT_EQ(cycle.totalBytes,
                  static_cast<std::uint64_t>(cycle.threads[0].passes + 5) * BYTES);
    });
    rig.expectEverythingBack();
}

// Some 1.47 million passes of 136 ns fit into 200 ms, which allows the two threads fewer than
// about 14,700 clock readings between them. That is possible only if many passes run between
// readings.
TEST(TeamRunner, SmallPassesReadTheClockForFewerThanOnePassInAHundred) {
    TeamRig rig;
    rig.machine.passNs = 136;  // 4 KiB at 30 GB/s
    withinSeconds(60, [&] {
        ASSERT_EQ(rig.team.start(TeamPlan{4096, 2, {0, 1}}), TeamStart::Ready);
        TeamCycle cycle;
        ASSERT_TRUE(
            rig.team.runCycle(*findTest("fill"), wordsKernel(), ruleOf(200 * MS, 1 << 30), cycle));
        // Counting starts with the second cycle, so readings made in the first while the batches
        // were still growing are left out.
        rig.machine.readings = 0;
        ASSERT_TRUE(
            rig.team.runCycle(*findTest("fill"), wordsKernel(), ruleOf(200 * MS, 1 << 30), cycle));
        const std::int64_t passes = cycle.threads[0].passes + cycle.threads[1].passes;
        EXPECT_LT(rig.machine.readings.load() * 100, passes);
    });
    rig.expectEverythingBack();
}

TEST(TeamRunner, AShorterPassLengthServesATrialOverPartOfTheBuffers) {
    TeamRig rig;
    withinSeconds(30, [&] {
        ASSERT_EQ(rig.team.start(TeamPlan{BYTES, 2, {0}}), TeamStart::Ready);
        TeamCycleRule rule = ruleOf(3 * MS, 100);
        // An eighth of the 64 KiB buffers. Both the length handed to each pass and the reported
        // bytes must follow the rule and not the plan.
        rule.bytes = 8192;
        TeamCycle cycle;
        ASSERT_TRUE(rig.team.runCycle(*findTest("fill"), wordsKernel(), rule, cycle));
        EXPECT_EQ(cycle.totalBytes, static_cast<std::uint64_t>(cycle.threads[0].passes) * 8192);
    });
    for (const auto& p : rig.machine.takePasses()) EXPECT_EQ(p.bytes, 8192u);
    rig.expectEverythingBack();
}

}  // namespace

namespace {

// At 1 us a pass a batch grows to about 100 passes. Carried over to passes of 10 ms, one such
// batch would last a whole second before the clock was read again, against a deadline of 50 ms.
TEST(TeamRunner, ABatchGrownOnSmallPassesDoesNotCarryOverToLargerOnes) {
    TeamRig rig;
    rig.machine.passNs = 1000;  // 1 us a pass: batches grow to last 100 us
    withinSeconds(30, [&] {
        ASSERT_EQ(rig.team.start(TeamPlan{BYTES, 2, {0}}), TeamStart::Ready);
        TeamCycleRule small = ruleOf(50 * MS, std::int64_t{1} << 40);
        small.bytes = 4096;
        TeamCycle cycle;
        ASSERT_TRUE(rig.team.runCycle(*findTest("fill"), wordsKernel(), small, cycle));
        // Set between cycles, when no pass is running, so the new cost applies to the whole second
        // cycle.
        rig.machine.passNs = 10 * MS;  // the whole buffer, far slower a pass
        TeamCycleRule whole = small;
        // Zero asks for the full buffer length of the plan.
        whole.bytes = 0;
        ASSERT_TRUE(rig.team.runCycle(*findTest("fill"), wordsKernel(), whole, cycle));
        // Read after each pass, the clock shows exactly 50 ms after the fifth, which is not past
        // the deadline, and 60 ms after the sixth, which is.
        EXPECT_LE(cycle.threads[0].passes, 6);
        EXPECT_LE(cycle.elapsedNs, 60 * MS);
    });
    rig.expectEverythingBack();
}

}  // namespace
