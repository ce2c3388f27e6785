/*
 * Drives LatencyProbe on real memory but with a scripted clock, so that its nanoseconds per load
 * can be worked out by hand. A test reserves a buffer, sets how far each clock reading moves the
 * time, then measures and compares the median and range. It also covers the stop flag, the release
 * of the buffer and the median helpers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <vector>

#include "engine/latency_probe.h"

namespace {

// Real memory, and a clock that moves by a step the test sets at each reading.
class ChaseMachine : public TeamMachine {
public:
    std::uint64_t now = 1000;
    std::function<std::uint64_t()> step = [] { return 1000; };
    int readings = 0;
    std::size_t live = 0;

    std::uint64_t nowNs() override {
        ++readings;
        // The step is added before the time is returned, so the span between two readings is the
        // step of the later one.
        now += step();
        return now;
    }
    bool bind(int) override { return true; }
    void* obtain(std::size_t bytes) override {
        ++live;
        // The block must be real memory, since the probe writes its chain of pointers into it and
        // follows them.
        return std::calloc(bytes, 1);
    }
    void release(void* block, std::size_t) override {
        --live;
        std::free(block);
    }
    void runPass(const TestRow&, const PassKernel&, void* const*, std::size_t) override {}
};

TEST(SweepLatency, NanosecondsAreTheRoundsTimeOverItsLoads) {
    ChaseMachine machine;
    std::atomic<bool> stop{false};
    LatencyProbe probe(machine, stop);
    ASSERT_TRUE(probe.reserve(64 * 1024));
    LatencyBudget budget;
    budget.roundNs = 10000;
    budget.rounds = 1;
    budget.chunkSteps = 256;
    Spread ns;
    ASSERT_TRUE(probe.measure(16 * 1024, budget, ns));
    // Ten chunks of 256 loads reach 10 us at 1 us a chunk.
    EXPECT_DOUBLE_EQ(ns.median, 10000.0 / 2560);
}

TEST(SweepLatency, TheMedianRoundIsTheFigureAndTheRoundsItsRange) {
    ChaseMachine machine;
    // Rounds at 1, 9 and 3 us a reading: one chunk each, as the round is 1 ns long.
    const std::uint64_t steps[] = {0, 1000, 0, 9000, 0, 3000};
    int at = 0;
    // The reading that opens a round adds 0 and the one that closes it adds 1000, 9000 or 3000, so
    // the rounds last exactly that long.
    machine.step = [&] { return steps[at++ % 6]; };
    std::atomic<bool> stop{false};
    LatencyProbe probe(machine, stop);
    ASSERT_TRUE(probe.reserve(8192));
    // With 100 loads a round, the three rounds cost 10, 90 and 30 ns a load, and sorted the middle
    // one is 30.
    LatencyBudget budget{1, 3, 100};
    Spread ns;
    ASSERT_TRUE(probe.measure(8192, budget, ns));
    EXPECT_DOUBLE_EQ(ns.median, 30.0);
    EXPECT_DOUBLE_EQ(ns.low, 10.0);
    EXPECT_DOUBLE_EQ(ns.high, 90.0);
    EXPECT_EQ(machine.readings, 6);
}

TEST(SweepLatency, StopsAtTheTokenAndRefusesSizesBeyondTheBuffer) {
    ChaseMachine machine;
    std::atomic<bool> stop{false};
    {
        LatencyProbe probe(machine, stop);
        ASSERT_TRUE(probe.reserve(8192));
        Spread ns;
        EXPECT_FALSE(probe.measure(16384, LatencyBudget{}, ns));
        EXPECT_FALSE(probe.measure(64, LatencyBudget{}, ns));  // one line is no cycle
        stop = true;
        EXPECT_FALSE(probe.measure(8192, LatencyBudget{}, ns));
        // The probe keeps its buffer through failed measurements and gives it back when it is
        // destroyed at the end of this block.
        EXPECT_EQ(machine.live, 1u);
    }
    EXPECT_EQ(machine.live, 0u);
}

TEST(SweepLatency, MedianOfTakesTheMiddle) {
    double odd[] = {5, 1, 3};
    EXPECT_DOUBLE_EQ(medianOf(odd, 3), 3);
    double even[] = {4, 1, 3, 2};
    // An even count takes the lower of the two middle values: 2 from 1, 2, 3, 4, not 2.5.
    EXPECT_DOUBLE_EQ(medianOf(even, 4), 2);
    EXPECT_DOUBLE_EQ(medianOf(nullptr, 0), 0);
    const Spread spread = spreadOf({4, 1, 3, 2});
    EXPECT_DOUBLE_EQ(spread.median, 2);
    EXPECT_DOUBLE_EQ(spread.low, 1);
    EXPECT_DOUBLE_EQ(spread.high, 4);
}

TEST(SweepLatency, RoundsAreNotCappedAtAFixedCount) {
    ChaseMachine machine;
    std::atomic<bool> stop{false};
    LatencyProbe probe(machine, stop);
    ASSERT_TRUE(probe.reserve(8192));
    Spread ns;
    ASSERT_TRUE(probe.measure(8192, LatencyBudget{1, 40, 100}, ns));
    EXPECT_EQ(machine.readings, 80) << "two readings of the clock a round";
}

}  // namespace
