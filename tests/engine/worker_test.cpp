#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "engine/measurement_worker.h"
#include "tests/engine/worker_fakes.h"

namespace {

constexpr std::uint32_t MB = 1u << 20;

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// One loop run on the fakes; it stops after a number of result lines.
struct Rig {
    FakePanel panel;
    FakeEnvironment env;
    std::atomic<int> flag{1};

    void runUntilLines(std::size_t lines) {
        panel.afterResult = [this, lines, user = panel.afterResult] {
            if (user) user();
            if (panel.tallies.size() >= lines) flag = 0;
        };
        env.afterPass = [this, user = env.afterPass] {
            if (user) user();
            if (env.passes.size() > 200000) {
                ADD_FAILURE() << "the loop does not stop";
                flag = 0;
            }
        };
        runMeasurementLoop(panel, env, flag);
        EXPECT_TRUE(env.live.empty()) << "buffers left behind";
    }
};

struct CycleCase {
    const char* why;
    int sizeIndex;
    std::uint32_t startTick;
    std::uint32_t msPerPass;
    std::size_t passes;
    std::uint32_t elapsedMs;
};

class CycleEnd : public testing::TestWithParam<CycleCase> {};

TEST_P(CycleEnd, EndsOnTimeOrBudgetWhicheverComesFirst) {
    const CycleCase c = GetParam();
    Rig rig;
    rig.panel.size = c.sizeIndex;
    rig.env.now = c.startTick;
    rig.env.msPerPass = c.msPerPass;
    rig.runUntilLines(1);

    const std::uint32_t bytes = bufferBytesFor(sizeChoiceAt(c.sizeIndex).megabytes);
    ASSERT_EQ(rig.panel.tallies.size(), 1u);
    const CycleTally& tally = rig.panel.tallies[0];
    EXPECT_EQ(rig.env.passes.size(), c.passes);
    EXPECT_EQ(tally.totalBytes, std::uint64_t{bytes} * c.passes);
    EXPECT_EQ(tally.elapsedMs, c.elapsedMs);
    EXPECT_EQ(rig.env.obtained, (std::vector<std::uint32_t>{bytes, bytes}));
    EXPECT_EQ(rig.panel.results, (std::vector<std::string>{composeResultLine(tally, 1)}));
    EXPECT_TRUE(endsWith(rig.panel.results[0], " / measuring loop:1"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CycleEnd,
    testing::Values(CycleCase{"by time", 2, 0, 300, 4, 1200},
                    CycleCase{"exactly 1000 ms goes on", 2, 0, 250, 5, 1250},
                    CycleCase{"by budget", 3, 0, 50, 10, 500},
                    CycleCase{"1 MB by time", 0, 0, 1, 1001, 1001},
                    CycleCase{"tick wraps", 2, 0xFFFFFF00u, 300, 4, 1200},
                    // start + 1000 does not wrap, the tick does.
                    CycleCase{"tick wraps later", 2, 0xFFFFFC00u, 300, 4, 1200},
                    CycleCase{"too fast for the tick", 3, 0, 0, 10, 1}),
    [](const testing::TestParamInfo<CycleCase>& p) { return "case" + std::to_string(p.index); });

TEST(Worker, ZeroElapsedTimeStillGivesAFiniteFigure) {
    Rig rig;
    rig.panel.size = 3;
    rig.env.msPerPass = 0;
    rig.runUntilLines(1);
    EXPECT_EQ(rig.panel.results[0], composeResultLine(CycleTally{0, 0, 10ull * 1000 * MB, 1}, 1));
    EXPECT_EQ(rig.panel.results[0].find("inf"), std::string::npos);
}

TEST(Worker, CyclesCountUpOnTheSameBuffers) {
    Rig rig;
    rig.runUntilLines(3);
    ASSERT_EQ(rig.panel.results.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(endsWith(rig.panel.results[i], "loop:" + std::to_string(i + 1)));
    EXPECT_EQ(rig.env.obtained.size(), 2u);
    EXPECT_EQ(rig.env.releases, 2);
    EXPECT_TRUE(rig.panel.labels.empty());
    // Nothing held yet to release; a yield before and after the allocation.
    const std::vector<std::string> start(rig.env.calls.begin(), rig.env.calls.begin() + 6);
    EXPECT_EQ(start, (std::vector<std::string>{"sleep 0", "sleep 0", "obtain", "obtain", "sleep 0",
                                               "pass"}));
}

struct ChangeCase {
    const char* why;
    int newSize;
    int newTest;
    std::vector<std::string> labels;
    Kernel newKernel;
    int startTest = DEFAULT_TEST_INDEX;
};

class SelectionChange : public testing::TestWithParam<ChangeCase> {};

// 10 MB at 300 ms a pass: four passes a cycle. The change comes during the
// second cycle, which still finishes with the old kernel and is never shown.
TEST_P(SelectionChange, DropsTheCycleAndStartsOverOnNewBuffers) {
    const ChangeCase c = GetParam();
    Rig rig;
    rig.panel.size = 1;
    rig.panel.test = c.startTest;
    rig.env.msPerPass = 300;
    rig.env.afterPass = [&] {
        if (rig.env.passes.size() == 6) {
            rig.panel.size = c.newSize;
            rig.panel.test = c.newTest;
        }
    };
    rig.runUntilLines(2);

    const std::uint32_t oldBytes = 10 * MB;
    const std::uint32_t newBytes = bufferBytesFor(sizeChoiceAt(c.newSize).megabytes);
    ASSERT_EQ(rig.panel.results.size(), 2u);
    EXPECT_TRUE(endsWith(rig.panel.results[0], "loop:1"));
    EXPECT_TRUE(endsWith(rig.panel.results[1], "loop:1"));
    EXPECT_EQ(rig.panel.labels, c.labels);
    EXPECT_EQ(rig.env.obtained,
              (std::vector<std::uint32_t>{oldBytes, oldBytes, newBytes, newBytes}));
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(rig.env.passes[i].kernel, TEST_KINDS[c.startTest].kernel) << i;
        EXPECT_EQ(rig.env.passes[i].bytes, oldBytes) << i;
    }
    for (std::size_t i = 8; i < rig.env.passes.size(); ++i) {
        EXPECT_EQ(rig.env.passes[i].kernel, c.newKernel) << i;
        EXPECT_EQ(rig.env.passes[i].bytes, newBytes) << i;
    }
    // The old pair released, then the new one obtained, with
    // the processor yielded between the heavy steps.
    const auto first = std::find(rig.env.calls.begin(), rig.env.calls.end(), "release");
    ASSERT_GE(rig.env.calls.end() - first, 8);
    EXPECT_EQ(std::vector<std::string>(first, first + 8),
              (std::vector<std::string>{"release", "release", "sleep 0", "sleep 0", "obtain",
                                        "obtain", "sleep 0", "pass"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionChange,
    testing::Values(ChangeCase{"test", 1, 1, {"Zero Memory : "}, Kernel::Zero},
                    ChangeCase{"size", 0, 0, {}, Kernel::Fill},
                    ChangeCase{"both", 0, 3, {"Mem Copy : "}, Kernel::Copy},
                    // Another test on the same kernel is a change too.
                    ChangeCase{"same_kernel", 1, 3, {"Mem Copy : "}, Kernel::Copy, 2}),
    [](const testing::TestParamInfo<ChangeCase>& p) { return std::string(p.param.why); });

TEST(Worker, PauseShowsPauseOnceASecondAndTheCountGoesOn) {
    Rig rig;
    int pauses = 0;
    rig.panel.afterResult = [&] {
        if (rig.panel.results.size() == 1) rig.panel.pause = true;
        if (rig.panel.results.back() == "Pause" && ++pauses == 3) rig.panel.pause = false;
    };
    rig.runUntilLines(2);

    ASSERT_EQ(rig.panel.results.size(), 5u);
    EXPECT_TRUE(endsWith(rig.panel.results[0], "loop:1"));
    EXPECT_EQ(rig.panel.results[1], "Pause");
    EXPECT_EQ(rig.panel.results[3], "Pause");
    EXPECT_TRUE(endsWith(rig.panel.results[4], "loop:2"));
    EXPECT_EQ(std::count(rig.env.sleeps.begin(), rig.env.sleeps.end(), 1000u), 3);
    EXPECT_EQ(rig.env.obtained.size(), 2u);
}

TEST(Worker, StopRequestEndsThePauseWait) {
    Rig rig;
    rig.panel.pause = true;
    rig.env.afterSleep = [&] {
        if (rig.env.sleeps.back() == 1000) rig.flag = 0;
    };
    rig.runUntilLines(99);
    EXPECT_EQ(rig.panel.results.size(), 2u);
    EXPECT_EQ(rig.panel.results.back(), "Pause");
}

TEST(Worker, StopBeforeTheFirstCycleRunsNoPass) {
    Rig rig;
    rig.flag = 0;
    rig.runUntilLines(1);
    EXPECT_TRUE(rig.env.passes.empty());
    EXPECT_TRUE(rig.panel.results.empty());
    EXPECT_EQ(rig.env.releases, 2);
}

struct FailCase {
    const char* why;
    int failingObtain;  // which obtain of the 1000 MB pair fails: 1 dest, 2 source
    int newSize;
    int newTest;
    std::vector<std::string> labels;
};

class NoMemory : public testing::TestWithParam<FailCase> {};

TEST_P(NoMemory, SaysSoHoldsNothingAndRecoversOnANewSelection) {
    const FailCase c = GetParam();
    Rig rig;
    rig.panel.size = 3;
    int bigObtains = 0;
    rig.env.refuse = [&](std::uint32_t bytes) {
        return bytes == 1000 * MB && ++bigObtains == c.failingObtain;
    };
    bool heldNothing = false;
    rig.panel.afterResult = [&] {
        if (rig.panel.results.size() == 1) heldNothing = rig.env.live.empty();
    };
    int watches = 0;
    rig.env.afterSleep = [&] {
        if (rig.env.sleeps.back() == 1000 && ++watches == 2) {
            rig.panel.size = c.newSize;
            rig.panel.test = c.newTest;
        }
    };
    rig.runUntilLines(1);

    ASSERT_EQ(rig.panel.results.size(), 2u);
    EXPECT_EQ(rig.panel.results[0], "Not enough memory for 2 x 1000 Mega Byte");
    EXPECT_TRUE(heldNothing);
    EXPECT_EQ(rig.panel.failedSizes, (std::vector<int>{3}));
    EXPECT_EQ(rig.panel.labels, c.labels);
    EXPECT_TRUE(endsWith(rig.panel.results[1], "loop:1"));
    const std::uint32_t newBytes = bufferBytesFor(sizeChoiceAt(c.newSize).megabytes);
    EXPECT_EQ(rig.env.obtained.back(), newBytes);
    EXPECT_EQ(rig.env.passes.back().bytes, newBytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoMemory,
                         testing::Values(FailCase{"destination_size", 1, 2, 0, {}},
                                         FailCase{"source_size", 2, 2, 0, {}},
                                         FailCase{"source_test", 2, 3, 1, {"Zero Memory : "}}),
                         [](const testing::TestParamInfo<FailCase>& p) {
                             return std::string(p.param.why);
                         });

TEST(Worker, StopWhileWaitingForMemoryEndsTheLoop) {
    Rig rig;
    rig.env.refuse = [](std::uint32_t) { return true; };
    rig.env.afterSleep = [&] {
        if (rig.env.sleeps.back() == 1000) rig.flag = 0;
    };
    rig.runUntilLines(1);
    EXPECT_EQ(rig.panel.results.size(), 1u);
    EXPECT_EQ(rig.env.obtained.size(), 1u);
}

}  // namespace
