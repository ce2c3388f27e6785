#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/loaded_run.h"
#include "tests/engine/team_fakes.h"

namespace {

constexpr std::size_t BYTES = 64 * 1024;
constexpr std::uint64_t MS = 1000000;

class NoPauses : public PauseClock {
public:
    std::uint64_t nowNs() override { return 0; }
    void pause(std::uint64_t iterations) override { pauses += iterations; }
    std::atomic<std::uint64_t> pauses{0};
};

// A chase that holds a block of the machine and, while it is timed, watches
// whether the load threads pass: none may while it runs alone, some must
// while it runs in a step.
class WatchingChaser : public Chaser {
public:
    explicit WatchingChaser(FakeTeamMachine& m) : fake(m) {}

    bool prepare(TeamMachine& machine, std::size_t bytes) override {
        thread = std::this_thread::get_id();
        block = machine.obtain(bytes);
        return block != nullptr;
    }

    bool measure(std::uint64_t, std::uint64_t, int, const std::atomic<bool>& stop,
                 Spread& ns) override {
        const int call = ++calls;
        const std::int64_t before = fake.readings.load();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        if (call == 1) {
            // Alone: the load threads are idle meanwhile.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            loadWhileAlone = fake.readings.load() != before;
        } else {
            bool seen = false;
            while (!seen && !stop.load() && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                seen = fake.readings.load() > before + 2;
            }
            if (!seen && !stop.load()) ++stepsWithoutLoad;
        }
        if (stop.load()) return false;
        ns = Spread{100.0 + call, 99.0 + call, 101.0 + call};
        return true;
    }

    void release(TeamMachine& machine) override {
        machine.release(block, 0);
        releasedOnOwnThread = std::this_thread::get_id() == thread;
    }

    FakeTeamMachine& fake;
    std::thread::id thread;
    void* block = nullptr;
    std::atomic<int> calls{0};
    bool loadWhileAlone = false;
    int stepsWithoutLoad = 0;
    bool releasedOnOwnThread = false;
};

struct LoadedRig {
    FakeTeamMachine machine;
    NoPauses pauses;
    WatchingChaser chaser{machine};
    std::atomic<bool> stop{false};
    LoadedRun run{machine, pauses, chaser, stop};
    std::vector<LoadedStep> steps;
    int baselines = 0;

    LoadedPlan plan(const char* mix = "read") {
        LoadedPlan p;
        p.mix = findTest(mix);
        p.kernel = &allKernels().front();
        p.loadCpus = {1, 2, 3};
        p.chaseCpu = 0;
        p.chaseBytes = BYTES;
        p.loadBytes = BYTES;
        p.steps = injectionSteps({0, 10, 1000}, 4.0);
        p.settleNs = 0;
        p.roundNs = 10 * MS;
        p.rounds = 1;
        return p;
    }

    LoadedOutcome go(const LoadedPlan& p) {
        LoadedOutcome outcome = LoadedOutcome::Done;
        withinSeconds(60, [&] {
            outcome = run.run(
                p,
                [&](const LoadedBaseline&) {
                    ++baselines;
                    return true;
                },
                [&](const LoadedStep& s) {
                    steps.push_back(s);
                    return true;
                });
        });
        return outcome;
    }
};

TEST(LoadedRun, ChasesOnItsOwnCpuWhileTheLoadRunsAndGivesEveryBufferBack) {
    LoadedRig rig;
    rig.machine.passNs = 20000;
    const LoadedPlan plan = rig.plan("copy");
    ASSERT_EQ(rig.go(plan), LoadedOutcome::Done);

    ASSERT_EQ(rig.baselines, 1);
    ASSERT_EQ(rig.steps.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(rig.steps[i].delay.ns, plan.steps[i].ns);
        EXPECT_DOUBLE_EQ(rig.steps[i].latencyNs.median, 102.0 + static_cast<double>(i));
        EXPECT_GT(rig.steps[i].loadBytesPerSecond, 0);
    }
    EXPECT_FALSE(rig.chaser.loadWhileAlone);
    EXPECT_EQ(rig.chaser.stepsWithoutLoad, 0);

    // The chase's thread on its CPU; the load's threads on theirs, none on the chase's.
    const std::map<std::thread::id, int> bound = rig.machine.boundCpus();
    ASSERT_EQ(bound.count(rig.chaser.thread), 1u);
    EXPECT_EQ(bound.at(rig.chaser.thread), 0);
    std::set<int> loadCpus;
    for (const auto& pass : rig.machine.takePasses()) {
        EXPECT_NE(pass.thread, rig.chaser.thread);
        loadCpus.insert(bound.at(pass.thread));
    }
    EXPECT_EQ(loadCpus, (std::set<int>{1, 2, 3}));

    // Nothing runs once the run is over, and every block went back by its own thread.
    const std::int64_t readings = rig.machine.readings.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(rig.machine.readings.load(), readings);
    expectEveryBlockBack(rig.machine);
    EXPECT_EQ(rig.machine.releasedByOthers(), 0);
    EXPECT_TRUE(rig.chaser.releasedOnOwnThread);
    EXPECT_GT(rig.pauses.pauses.load(), 0u);
}

TEST(LoadedRun, AStopEndsTheRunWithinTheStepItCameIn) {
    LoadedRig rig;
    rig.machine.passNs = 20000;
    // The first load pass of the second step asks to stop.
    rig.machine.afterPass = [&] {
        if (rig.chaser.calls.load() == 3) rig.stop.store(true);
    };
    ASSERT_EQ(rig.go(rig.plan()), LoadedOutcome::Stopped);
    EXPECT_EQ(rig.steps.size(), 1u);
    EXPECT_EQ(rig.chaser.calls.load(), 3) << "a step began after the stop";
    expectEveryBlockBack(rig.machine);
    EXPECT_TRUE(rig.chaser.releasedOnOwnThread);
}

TEST(LoadedRun, TheLoadAloneGivesThePeakInBytesReadAndWritten) {
    LoadedRig rig;
    rig.machine.passNs = 1 * MS;
    LoadedPlan plan = rig.plan("triad");
    plan.steps.clear();
    plan.loadCpus = {1};
    LoadedBaseline seen;
    withinSeconds(60, [&] {
        EXPECT_EQ(rig.run.run(
                      plan,
                      [&](const LoadedBaseline& b) {
                          seen = b;
                          return true;
                      },
                      [](const LoadedStep&) { return true; }),
                  LoadedOutcome::Done);
    });
    EXPECT_DOUBLE_EQ(seen.idleNs.median, 101.0);
    // Triad counts its one written stream; its traffic is three streams:
    // a pass of 64 KiB each 1 ms is 3 * 65536 bytes a ms.
    EXPECT_NEAR(seen.peakBytesPerSecond, 3.0 * BYTES * 1000, 3.0 * BYTES * 1000 * 0.1);
    expectEveryBlockBack(rig.machine);
}

// Without a kernel the trial chooses one on the load threads; without steps
// they are placed by the peak just measured, in pauses of the plan's cost.
TEST(LoadedRun, ChoosesTheKernelAndPlacesTheStepsByThePeak) {
    LoadedRig rig;
    rig.machine.passNs = 1 * MS;
    LoadedPlan plan = rig.plan("read");
    plan.kernel = nullptr;
    plan.features = FEATURE_SSE2;
    plan.steps.clear();
    plan.pauseNs = 4.0;
    LoadedBaseline seen;
    withinSeconds(60, [&] {
        EXPECT_EQ(rig.run.run(
                      plan,
                      [&](const LoadedBaseline& b) {
                          seen = b;
                          return true;
                      },
                      [&](const LoadedStep& s) {
                          rig.steps.push_back(s);
                          return true;
                      }),
                  LoadedOutcome::Done);
    });
    ASSERT_NE(seen.kernel, nullptr);
    EXPECT_TRUE(seen.chosenByTrial);
    const std::vector<double> delays =
        delaysForPeak(lineNsAtRate(*plan.mix, 3, seen.peakBytesPerSecond));
    ASSERT_EQ(rig.steps.size(), delays.size());
    for (std::size_t i = 0; i < delays.size(); ++i) {
        EXPECT_DOUBLE_EQ(rig.steps[i].delay.ns, delays[i]);
        EXPECT_DOUBLE_EQ(rig.steps[i].delay.iterations, delays[i] / 4.0);
    }
    expectEveryBlockBack(rig.machine);
}

// A line is a line of each of the mix's buffers; the threads share the rate.
TEST(LoadedRun, LineTimeAtARate) {
    // Three threads reading 1.92e11 bytes a second: 6.4e10 each, 1 ns a line.
    EXPECT_DOUBLE_EQ(lineNsAtRate(*findTest("read"), 3, 1.92e11), 1.0);
    // Triad moves three lines a step.
    EXPECT_DOUBLE_EQ(lineNsAtRate(*findTest("triad"), 1, 1.92e11), 1.0);
    EXPECT_DOUBLE_EQ(lineNsAtRate(*findTest("read"), 3, 0), 0.0);
}

struct RefusalCase {
    const char* name;
    int refusedCpu;    // -1 for none
    bool chaseMemory;  // whether the chase gets its block
    LoadedOutcome expected;
};

class LoadedRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(LoadedRefusal, EndsBeforeAnyStepWithEveryBlockBack) {
    const RefusalCase c = GetParam();
    LoadedRig rig;
    rig.machine.refuseCpu = [&](int cpu) { return cpu == c.refusedCpu; };
    if (!c.chaseMemory) rig.machine.counting.refuse = [](std::uint32_t) { return true; };
    EXPECT_EQ(rig.go(rig.plan()), c.expected);
    EXPECT_EQ(rig.baselines, 0);
    EXPECT_TRUE(rig.steps.empty());
    expectEveryBlockBack(rig.machine);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadedRefusal,
    testing::Values(RefusalCase{"ChaseCpu", 0, true, LoadedOutcome::NoCpu},
                    RefusalCase{"LoadCpu", 2, true, LoadedOutcome::NoCpu},
                    RefusalCase{"NoMemory", -1, false, LoadedOutcome::NoMemory}),
    [](const testing::TestParamInfo<RefusalCase>& param) { return param.param.name; });

}  // namespace
