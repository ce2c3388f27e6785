// The team's checked machine on real memory: every kernel of this machine on
// every writing test leaves a destination it accepts, on every thread; a
// kernel that skips its work is caught.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>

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
    void runPass(const PassKernel& kernel, PassOp op, void* dest, const void* src,
                 std::size_t bytes) override {
        if (lazy != kernel.name) runKernelPass(kernel, op, dest, src, bytes);
    }
};

// A size that is no multiple of the widest vector's unroll, in whole words.
constexpr std::size_t BYTES = 4096 * 3 + 4 * 13;

struct Outcome {
    int checks = 0;
    bool mismatch = false;
};

Outcome runTeam(HeapTeamMachine& heap, const PassKernel& kernel, PassOp op) {
    std::atomic<bool> stop{false};
    CheckedTeamMachine checked(heap, stop);
    {
        Team team(checked, stop);
        EXPECT_EQ(team.start(TeamPlan{BYTES, {-1, -1, -1}}), TeamStart::Ready);
        TeamCycleRule rule;
        rule.cycleNs = 20000;
        rule.passBudget = 3;
        TeamCycle cycle;
        EXPECT_TRUE(team.runCycle(kernel, op, rule, cycle));
        team.finish();
    }
    return {checked.checks(), checked.takeMismatch().has_value()};
}

TEST(CheckedTeam, EveryKernelOnEveryWritingTestPassesOnEveryThread) {
    HeapTeamMachine heap;
    for (const PassKernel* kernel : offeredKernels(machineFeatures())) {
        for (const PassOp op : {PassOp::Fill, PassOp::Zero, PassOp::Copy}) {
            const Outcome outcome = runTeam(heap, *kernel, op);
            EXPECT_EQ(outcome.checks, 3) << kernel->name << " " << static_cast<int>(op);
            EXPECT_FALSE(outcome.mismatch) << kernel->name << " " << static_cast<int>(op);
        }
    }
}

TEST(CheckedTeam, AKernelThatSkipsItsWorkIsCaught) {
    HeapTeamMachine heap;
    heap.lazy = "libc";
    const PassKernel* libc = nullptr;
    ASSERT_EQ(findKernel("libc", machineFeatures(), libc), KernelLookup::Found);
    for (const PassOp op : {PassOp::Fill, PassOp::Zero, PassOp::Copy})
        EXPECT_TRUE(runTeam(heap, *libc, op).mismatch) << static_cast<int>(op);
    // Reading writes nothing, so nothing is checked.
    EXPECT_EQ(runTeam(heap, *libc, PassOp::Read).checks, 0);
}

}  // namespace
