#include <gtest/gtest.h>

#include <cstdint>

#include "engine/cycle_core.h"

namespace {

// Time moves by a fixed cost per pass; every reading of the clock is counted.
struct PacedSteps : CycleSteps {
    explicit PacedSteps(std::uint64_t cost) : passCost(cost) {}
    void pass() override {
        now += passCost;
        ++passes;
        if (stopAfter && passes == stopAfter) stop = true;
    }
    std::uint64_t elapsed() override {
        ++readings;
        return now;
    }
    bool stopped() override { return stop; }

    std::uint64_t passCost;
    std::uint64_t now = 0;
    std::int64_t passes = 0;
    std::int64_t readings = 0;
    std::int64_t stopAfter = 0;
    bool stop = false;
};

constexpr std::uint64_t SECOND_NS = 1000000000;
constexpr std::uint64_t SPAN_NS = 100000;

TEST(CycleCore, WithoutASpanTheClockIsReadAfterEveryPass) {
    PacedSteps steps(300);
    std::uint64_t batch = 1;
    const CycleRun run = runCycle(steps, CycleRule{1000, 100, 0}, batch);
    EXPECT_EQ(run.passes, 4);  // 300, 600, 900, 1200: the first reading past 1000
    EXPECT_EQ(run.passesLeft, 97);
    EXPECT_EQ(run.elapsed, 1200u);
    EXPECT_EQ(steps.readings, 5);
    EXPECT_EQ(batch, 1u);
}

TEST(CycleCore, TheBudgetEndsACycleBeforeTheLimit) {
    PacedSteps steps(10);
    std::uint64_t batch = 1;
    const CycleRun run = runCycle(steps, CycleRule{SECOND_NS, 7, SPAN_NS}, batch);
    EXPECT_EQ(run.passes, 7);
    EXPECT_EQ(run.passesLeft, 0);
    EXPECT_EQ(run.elapsed, 70u);
    EXPECT_FALSE(run.stopped);
}

TEST(CycleCore, SmallPassesReadTheClockRarelyAndStillStopNearTheLimit) {
    // A 4 KiB fill at about 30 GB/s takes some 136 ns.
    PacedSteps steps(136);
    std::uint64_t batch = 1;
    const CycleRun run = runCycle(steps, CycleRule{SECOND_NS, 1 << 30, SPAN_NS}, batch);
    EXPECT_GT(run.elapsed, SECOND_NS);
    EXPECT_LE(run.elapsed, SECOND_NS + 2 * SPAN_NS + 136);
    // Each reading costs about a pass's time at worst; below 1 % of them.
    EXPECT_LT(steps.readings * 100, run.passes);
    EXPECT_GE(batch * 136, SPAN_NS);

    // The next cycle starts at the pace found.
    PacedSteps next(136);
    const std::uint64_t found = batch;
    runCycle(next, CycleRule{SECOND_NS, 1 << 30, SPAN_NS}, batch);
    EXPECT_LE(next.readings, static_cast<std::int64_t>(SECOND_NS / (found * 136)) + 2);
}

TEST(CycleCore, LargePassesKeepReadingAfterEachPass) {
    PacedSteps steps(50000000);  // 1000 MiB at 20 GB/s
    std::uint64_t batch = 1;
    const CycleRun run = runCycle(steps, CycleRule{SECOND_NS, 10, SPAN_NS}, batch);
    EXPECT_EQ(run.passes, 10);
    EXPECT_EQ(batch, 1u);
    EXPECT_EQ(steps.readings, 11);
}

TEST(CycleCore, AStopEndsTheCycleAtTheNextReading) {
    PacedSteps steps(1000000);
    steps.stopAfter = 3;
    std::uint64_t batch = 1;
    const CycleRun run = runCycle(steps, CycleRule{SECOND_NS, 1000, SPAN_NS}, batch);
    EXPECT_TRUE(run.stopped);
    EXPECT_EQ(run.passes, 3);
}

}  // namespace
