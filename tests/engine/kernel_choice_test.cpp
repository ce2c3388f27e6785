#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/kernel_choice.h"
#include "tests/engine/team_fakes.h"

namespace {

// Rates by kernel name, one list a round; what was asked, in order.
struct ScriptedTrial : KernelTrial {
    std::map<std::string, std::vector<double>> rates;
    std::vector<std::string> asked;
    double rate(const PassKernel& kernel) override {
        const std::vector<double>& r = rates[kernel.name];
        const std::size_t round = static_cast<std::size_t>(
            std::count(asked.begin(), asked.end(), std::string(kernel.name)));
        asked.push_back(kernel.name);
        return round < r.size() ? r[round] : 0.0;
    }
};

std::string nameOf(const PassKernel* kernel) { return kernel ? kernel->name : "(none)"; }

const CpuFeatures ALL = FEATURE_SSE2 | FEATURE_AVX2 | FEATURE_AVX512 | FEATURE_PREFETCHW;

TEST(KernelChoice, TakesTheBestRoundOfEachAndInterleavesTheRounds) {
    ScriptedTrial trial;
    trial.rates = {{"words", {5, 5}}, {"libc", {6, 6}}, {"avx2", {2, 9}}};
    std::vector<const PassKernel*> candidates;
    for (const char* name : {"words", "libc", "avx2"}) {
        const PassKernel* k = nullptr;
        ASSERT_EQ(findKernel(name, ALL, k), KernelLookup::Found);
        candidates.push_back(k);
    }
    // avx2's first round met a busy neighbour; its second counts.
    EXPECT_EQ(nameOf(chooseFastest(candidates, trial)), "avx2");
    EXPECT_EQ(trial.asked,
              (std::vector<std::string>{"words", "libc", "avx2", "words", "libc", "avx2"}));
}

TEST(KernelChoice, ChoosesOnlyAmongWhatTheMachineOffers) {
    ScriptedTrial trial;
    trial.rates = {{"words", {5, 5}},  {"libc", {4, 4}},     {"sse2", {3, 3}},
                   {"stream", {1, 1}}, {"avx512", {50, 50}}, {"avx2-prefetch", {40, 40}}};
    EXPECT_EQ(nameOf(chooseFastest(offeredKernels(FEATURE_SSE2), trial)), "words");
    for (const std::string& name : trial.asked) {
        EXPECT_NE(name, "avx512");
        EXPECT_NE(name, "avx2-prefetch");
    }
    EXPECT_EQ(nameOf(chooseFastest(offeredKernels(ALL), trial)), "avx512");
}

TEST(KernelChoice, OfEqualsTheEarlierAndOfNothingMeasuredNone) {
    ScriptedTrial trial;
    trial.rates = {{"words", {7, 7}}, {"libc", {7, 7}}};
    EXPECT_EQ(nameOf(chooseFastest(offeredKernels(FEATURE_NONE), trial)), "words");
    ScriptedTrial stopped;
    EXPECT_EQ(chooseFastest(offeredKernels(ALL), stopped), nullptr);
    EXPECT_EQ(chooseFastest({}, stopped), nullptr);
}

TEST(KernelChoice, ATeamTrialTimesEachKernelOnTheTeamsClock) {
    FakeTeamMachine machine;
    machine.kernelNs = {
        {"words", 3000000}, {"libc", 2000000}, {"sse2", 2500000}, {"avx2-prefetch", 1000000}};
    std::atomic<bool> stop{false};
    std::vector<FakeTeamMachine::Pass> passes;
    const PassKernel* chosen = nullptr;
    withinSeconds(30, [&] {
        Team team(machine, stop);
        ASSERT_EQ(team.start(TeamPlan{1u << 20, {0, 1}}), TeamStart::Ready);
        TeamTrial trial(team, PassOp::Copy, 1u << 20);
        std::vector<const PassKernel*> candidates;
        for (const char* name : {"words", "libc", "sse2", "avx2-prefetch"}) {
            const PassKernel* k = nullptr;
            ASSERT_EQ(findKernel(name, ALL, k), KernelLookup::Found);
            candidates.push_back(k);
        }
        chosen = chooseFastest(candidates, trial);
        passes = machine.takePasses();
    });
    EXPECT_EQ(nameOf(chosen), "avx2-prefetch");
    // Each trial is a short cycle of its own: the kernels come in turns.
    std::vector<std::string> turns;
    for (const auto& p : passes)
        if (turns.empty() || turns.back() != p.kernel) turns.push_back(p.kernel);
    EXPECT_EQ(turns, (std::vector<std::string>{"words", "libc", "sse2", "avx2-prefetch", "words",
                                               "libc", "sse2", "avx2-prefetch"}));
    EXPECT_EQ(machine.counting.counts().liveBlocks, 0u);
}

TEST(KernelChoice, ATeamTrialNeverPassesBeyondTheTeamsBuffers) {
    FakeTeamMachine machine;
    std::atomic<bool> stop{false};
    withinSeconds(30, [&] {
        Team team(machine, stop);
        ASSERT_EQ(team.start(TeamPlan{4096, {-1}}), TeamStart::Ready);
        // Told of a larger size than the team holds, it keeps to what is there.
        TeamTrial trial(team, PassOp::Fill, std::size_t{1} << 31);
        EXPECT_GT(trial.rate(allKernels().front()), 0.0);
    });
    for (const auto& p : machine.takePasses()) EXPECT_EQ(p.bytes, 4096u);
}

}  // namespace
