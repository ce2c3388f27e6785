#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/delayed_load.h"
#include "engine/injection_delay.h"
#include "tests/engine/team_fakes.h"

namespace {

// A clock that moves only by what the pauses cost, plus a fixed cost for
// each call; `slowCall` makes one timing take twice as long, as a
// neighbour's burst would.
class FakePauseClock : public PauseClock {
public:
    FakePauseClock(double nsPerIteration, std::uint64_t callNs)
        : perIteration(nsPerIteration), perCall(callNs) {}

    std::uint64_t nowNs() override { return now; }
    void pause(std::uint64_t iterations) override {
        ++calls;
        pauses += iterations;
        double cost = perIteration * static_cast<double>(iterations) + static_cast<double>(perCall);
        if (calls == slowCall) cost *= 2;
        now += static_cast<std::uint64_t>(cost);
    }

    int slowCall = -1;
    int calls = 0;
    std::uint64_t pauses = 0;

private:
    double perIteration;
    std::uint64_t perCall;
    std::uint64_t now = 1000;
};

struct CalibrationCase {
    double nsPerIteration;
    std::uint64_t callNs;
    int slowCall;
};

class Calibration : public testing::TestWithParam<CalibrationCase> {};

TEST_P(Calibration, GivesTheCostOfOneIterationWhateverTheCallCostsOrOneSlowTiming) {
    const CalibrationCase c = GetParam();
    FakePauseClock clock(c.nsPerIteration, c.callNs);
    clock.slowCall = c.slowCall;
    const double ns = calibratePause(clock, 2000000, 5);
    EXPECT_NEAR(ns, c.nsPerIteration, c.nsPerIteration * 0.01);
}

INSTANTIATE_TEST_SUITE_P(Clocks, Calibration,
                         testing::Values(CalibrationCase{0.5, 0, -1}, CalibrationCase{3.5, 200, -1},
                                         CalibrationCase{40, 5000, -1},
                                         // The last timings: one slow among the rounds.
                                         CalibrationCase{3.5, 200, 10}, CalibrationCase{40, 0, 9}));

TEST(Calibration, GrowsTheCountUntilATimingIsLongEnough) {
    FakePauseClock clock(1.0, 0);
    calibratePause(clock, 2000000, 5);
    // Every timed round paused at least 2 ms worth of iterations.
    EXPECT_GE(clock.pauses, 5u * 2000000u);
}

TEST(InjectionSteps, NameEachDelayInNanosecondsByTheCalibration) {
    // A pause of 2.5 ns: a delay of 2 ns is 0.8 pauses a line on average.
    const std::vector<InjectionStep> steps = injectionSteps({0, 2, 100, 20000}, 2.5);
    ASSERT_EQ(steps.size(), 4u);
    const double iterations[] = {0, 0.8, 40, 8000};
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_DOUBLE_EQ(steps[i].iterations, iterations[i]) << steps[i].ns << " ns";
    EXPECT_DOUBLE_EQ(steps[3].ns, 20000);
}

// The delays by the peak start at none and rise, and on the model they are
// made by (a line then takes lineNs + delay) most of them leave the load
// within the top half of its peak, six within its top 15 %, where the
// latency rises; the last leaves under a thousandth of it.
TEST(InjectionSteps, DelaysByThePeakCrowdNearIt) {
    for (double lineNs : {0.5, 4.9, 60.0}) {
        const std::vector<double> delays = delaysForPeak(lineNs);
        ASSERT_GE(delays.size(), 12u);
        EXPECT_EQ(delays.front(), 0.0);
        int nearPeak = 0, upperHalf = 0;
        for (std::size_t i = 0; i < delays.size(); ++i) {
            if (i > 0) {
                EXPECT_GT(delays[i], delays[i - 1]) << lineNs << " ns a line";
            }
            const double part = lineNs / (lineNs + delays[i]);
            if (part >= 0.85 - 1e-9) ++nearPeak;
            if (part >= 0.5 - 1e-9) ++upperHalf;
        }
        EXPECT_EQ(nearPeak, 6) << lineNs << " ns a line";
        EXPECT_GT(2 * upperHalf, static_cast<int>(delays.size()));
        EXPECT_LT(lineNs / (lineNs + delays.back()), 0.001);
    }
    EXPECT_TRUE(delaysForPeak(0).empty());
}

// Records where each line's work went, and the pauses between.
class LineMachine : public FakeTeamMachine {
public:
    struct Work {
        std::vector<std::ptrdiff_t> offsets;  // of each buffer from its start
        std::size_t bytes;
        std::uint64_t pausesBefore;
    };
    unsigned char* starts[MAX_TEST_BUFFERS] = {};
    FakePauseClock* clock = nullptr;
    std::vector<Work> work;

    void runPass(const TestRow& test, const PassKernel&, void* const* buffers,
                 std::size_t bytes) override {
        Work w{{}, bytes, clock->pauses};
        for (int b = 0; b < test.buffers; ++b)
            w.offsets.push_back(static_cast<unsigned char*>(buffers[b]) - starts[b]);
        work.push_back(w);
    }
};

TEST(DelayedLoad, EachLineIsFollowedByTheDelayAndTheWindowMovesOnThroughTheBuffers) {
    LineMachine inner;
    FakePauseClock clock(1.0, 0);
    inner.clock = &clock;
    DelayedLoadMachine load(inner, clock);
    std::vector<unsigned char> a(4 * 64), b(4 * 64);
    inner.starts[0] = a.data();
    inner.starts[1] = b.data();
    void* buffers[] = {a.data(), b.data()};
    load.setBufferBytes(a.size());
    load.setDelay(7);
    const TestRow& copy = *findTest("copy");
    load.runPass(copy, allKernels().front(), buffers, 3 * 64);
    load.runPass(copy, allKernels().front(), buffers, 3 * 64);
    // Lines 0, 1, 2, then on from 3 and round to the start: 3, 0, 1.
    const std::ptrdiff_t lines[] = {0, 1, 2, 3, 0, 1};
    ASSERT_EQ(inner.work.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(inner.work[i].bytes, 64u);
        EXPECT_EQ(inner.work[i].offsets,
                  (std::vector<std::ptrdiff_t>{lines[i] * 64, lines[i] * 64}))
            << "line " << i;
        EXPECT_EQ(inner.work[i].pausesBefore, 7u * i) << "line " << i;
    }
    EXPECT_EQ(clock.pauses, 6u * 7u);
}

struct FractionCase {
    double iterationsPerLine;
    int lines;
    std::uint64_t pauses;  // in all
    int calls;             // of the pause, each after a line that owed one or more
    std::size_t passes;    // the lines between two pauses go in one
};

class FractionalDelay : public testing::TestWithParam<FractionCase> {};

TEST_P(FractionalDelay, PausesAsOftenAsTheAverageAsks) {
    const FractionCase c = GetParam();
    LineMachine inner;
    FakePauseClock clock(1.0, 0);
    inner.clock = &clock;
    DelayedLoadMachine load(inner, clock);
    std::vector<unsigned char> a(static_cast<std::size_t>(c.lines) * 64);
    inner.starts[0] = a.data();
    void* buffers[] = {a.data()};
    load.setBufferBytes(a.size());
    load.setDelay(c.iterationsPerLine);
    load.runPass(*findTest("read"), allKernels().front(), buffers, a.size());
    EXPECT_EQ(inner.work.size(), c.passes);
    EXPECT_EQ(clock.pauses, c.pauses);
    EXPECT_EQ(clock.calls, c.calls);
    // Every line once, in order.
    std::ptrdiff_t next = 0;
    for (const LineMachine::Work& w : inner.work) {
        EXPECT_EQ(w.offsets.front(), next);
        next += static_cast<std::ptrdiff_t>(w.bytes);
    }
    EXPECT_EQ(next, static_cast<std::ptrdiff_t>(a.size()));
}

INSTANTIATE_TEST_SUITE_P(Delays, FractionalDelay,
                         testing::Values(FractionCase{0.25, 16, 4, 4, 4},  // one every four lines
                                         FractionCase{1.5, 8, 12, 8, 8},   // one, two, one, two...
                                         FractionCase{0.01, 50, 0, 0, 1},  // owed, never reached
                                         FractionCase{3, 5, 15, 5, 5}));

TEST(DelayedLoad, WithoutADelayThePassIsTheTestsOwnOverTheWholeBytes) {
    LineMachine inner;
    FakePauseClock clock(1.0, 0);
    inner.clock = &clock;
    DelayedLoadMachine load(inner, clock);
    std::vector<unsigned char> a(1 << 16);
    inner.starts[0] = a.data();
    void* buffers[] = {a.data()};
    load.setBufferBytes(a.size());
    load.setDelay(0);
    load.runPass(*findTest("read"), allKernels().front(), buffers, a.size());
    ASSERT_EQ(inner.work.size(), 1u);
    EXPECT_EQ(inner.work[0].bytes, a.size());
    EXPECT_EQ(clock.calls, 0);
}

struct WindowCase {
    double delayNs;
    std::size_t bufferBytes;
    std::size_t expected;
};

class Window : public testing::TestWithParam<WindowCase> {};

TEST_P(Window, IsWholeLinesLastingAboutTheSpan) {
    const WindowCase c = GetParam();
    EXPECT_EQ(delayedWindowBytes(c.delayNs, c.bufferBytes, 1000000), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Delays, Window,
    testing::Values(WindowCase{0, 1 << 20, 0},                 // no delay: the whole buffer
                    WindowCase{1e7, 1 << 20, 64},              // longer than the span: one line
                    WindowCase{996, 1 << 20, 1000 * 64},       // 1000 lines of 1 µs
                    WindowCase{1, 64 * 1024 + 10, 64 * 1024},  // at most the buffer's whole lines
                    WindowCase{50, 0, 0}));

}  // namespace
