// The team's checked machine on real memory: every kernel of this machine on
// every writing test leaves a destination it accepts, on every thread; a
// kernel that skips its work is caught.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/run/checked_team_machine.h"
#include "engine/team_runner.h"

namespace {

// Real blocks from the heap, and the kernels' real passes, unless `lazy`
// names a kernel that then does nothing.
class HeapTeamMachine : public TeamMachine {
public:
    std::string lazy;
    std::atomic<std::uint64_t> now{0};

    std::uint64_t nowNs() override { return now += 1000; }
    bool bind(int) override { return true; }
    void* obtain(std::size_t bytes) override { return std::malloc(bytes); }
    void release(void* block, std::size_t) override { std::free(block); }
    void runPass(const TestRow& test, const PassKernel& kernel, void* const* buffers,
                 std::size_t bytes) override {
        if (lazy != kernel.name) test.pass(kernel, buffers, bytes);
    }
};

// A size that is no multiple of the widest vector's unroll, in whole words.
constexpr std::size_t BYTES = 4096 * 3 + 4 * 13;

struct Outcome {
    int checks = 0;
    bool mismatch = false;
};

Outcome runTeam(HeapTeamMachine& heap, const PassKernel& kernel, const TestRow& test) {
    std::atomic<bool> stop{false};
    CheckedTeamMachine checked(heap, stop);
    {
        Team team(checked, stop);
        EXPECT_EQ(team.start(TeamPlan{BYTES, test.buffers, {-1, -1, -1}}), TeamStart::Ready);
        TeamCycleRule rule;
        rule.cycleNs = 20000;
        rule.passBudget = 3;
        TeamCycle cycle;
        EXPECT_TRUE(team.runCycle(test, kernel, rule, cycle));
        team.finish();
    }
    return {checked.checks(), checked.takeMismatch().has_value()};
}

// Every test of the table that runs passes.
std::vector<const TestRow*> passTests() {
    std::vector<const TestRow*> tests;
    for (const TestRow& row : testTable())
        if (row.pass) tests.push_back(&row);
    return tests;
}

TEST(CheckedTeam, EveryKernelOnEveryTestPassesOnEveryThread) {
    HeapTeamMachine heap;
    for (const PassKernel* kernel : offeredKernels(machineFeatures())) {
        for (const TestRow* test : passTests()) {
            const Outcome outcome = runTeam(heap, *kernel, *test);
            EXPECT_EQ(outcome.checks, test->expect ? 3 : 0) << kernel->name << " " << test->name;
            EXPECT_FALSE(outcome.mismatch) << kernel->name << " " << test->name;
        }
    }
}

TEST(CheckedTeam, AKernelThatSkipsItsWorkIsCaught) {
    HeapTeamMachine heap;
    heap.lazy = "libc";
    const PassKernel* libc = nullptr;
    ASSERT_EQ(findKernel("libc", machineFeatures(), libc), KernelLookup::Found);
    for (const TestRow* test : passTests()) {
        // A test that writes nothing has nothing to check.
        const Outcome outcome = runTeam(heap, *libc, *test);
        EXPECT_EQ(outcome.mismatch, test->expect != nullptr) << test->name;
    }
}

}  // namespace
