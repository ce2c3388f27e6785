/*
 * Checks how the fastest copy or fill kernel is picked from timed trials. The first tests script
 * the rates, so the choice itself is tested: median over rounds, order of asking, ties, and
 * nothing measured. The later ones run TeamTrial with a Team on a fake machine whose clock moves
 * with passes, then read the recorded passes to see which kernel ran, how many bytes it covered
 * and for how long. Each of those tests fetches the passes after the trial and judges them once
 * the team is gone.
 */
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
    // A kernel without an entry gets an empty list and so rates 0.0, which stands for nothing
    // measured.
    std::map<std::string, std::vector<double>> rates;
    std::vector<std::string> asked;
    double rate(const PassKernel& kernel) override {
        const std::vector<double>& r = rates[kernel.name];
        // The round is the number of times this kernel was asked before, so it must be counted
        // before the name is appended. The first ask reads index 0, the second index 1, whatever
        // other kernels were asked in between.
        const std::size_t round = static_cast<std::size_t>(
            std::count(asked.begin(), asked.end(), std::string(kernel.name)));
        asked.push_back(kernel.name);
        return round < r.size() ? r[round] : 0.0;
    }
};

// Lets a comparison with no kernel fail with a readable text instead of dereferencing null.
std::string nameOf(const PassKernel* kernel) { return kernel ? kernel->name : "(none)"; }

// Feature sets are given by hand, so the kernels looked up do not depend on the processor running
// the tests.
const CpuFeatures ALL = FEATURE_SSE2 | FEATURE_AVX2 | FEATURE_AVX512 | FEATURE_PREFETCHW;

// The medians are 5 for words, 6 for libc and 9 for avx2. Judged by mean or by best round libc
// would win, with 14 and 30, so the numbers tell the median from both.
TEST(KernelChoice, TakesTheMedianRoundOfEachAndInterleavesTheRounds) {
    ScriptedTrial trial;
    trial.rates = {{"words", {5, 5, 5}}, {"libc", {6, 30, 6}}, {"avx2", {2, 9, 9}}};
    std::vector<const PassKernel*> candidates;
    for (const char* name : {"words", "libc", "avx2"}) {
        const PassKernel* k = nullptr;
        ASSERT_EQ(findKernel(name, ALL, k), KernelLookup::Found);
        candidates.push_back(k);
    }
    // avx2's first round met a busy neighbour, libc's second a lucky moment:
    // neither decides.
    EXPECT_EQ(nameOf(chooseFastest(candidates, trial)), "avx2");
    EXPECT_EQ(trial.asked, (std::vector<std::string>{"words", "libc", "avx2", "words", "libc",
                                                     "avx2", "words", "libc", "avx2"}));
}

// Two rates are scripted but three rounds are run, so the third reads 0.0; the median of 5, 5, 0
// is still 5.
TEST(KernelChoice, ChoosesOnlyAmongWhatTheMachineOffers) {
    ScriptedTrial trial;
    trial.rates = {{"words", {5, 5}},  {"libc", {4, 4}},     {"sse2", {3, 3}},
                   {"stream", {1, 1}}, {"avx512", {50, 50}}, {"avx2-prefetch", {40, 40}}};
    EXPECT_EQ(nameOf(chooseFastest(offeredKernels(FEATURE_SSE2), trial)), "words");
    // Has to come before the second choice below, which does ask for the wider kernels and adds
    // them to the same record.
    for (const std::string& name : trial.asked) {
        EXPECT_NE(name, "avx512");
        EXPECT_NE(name, "avx2-prefetch");
    }
    // The trial is reused, so words has spent its list and now rates 0.0. The avx512 list is still
    // unread and gives 50, 50, 0, ahead of avx2-prefetch at 40.
    EXPECT_EQ(nameOf(chooseFastest(offeredKernels(ALL), trial)), "avx512");
}

// On a tie of 7 the kernel earlier in the list stays chosen. When each rate is 0.0, or there are
// no candidates, the result is null and not simply the first kernel.
TEST(KernelChoice, OfEqualsTheEarlierAndOfNothingMeasuredNone) {
    ScriptedTrial trial;
    trial.rates = {{"words", {7, 7, 7}}, {"libc", {7, 7, 7}}};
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
    // A failed ASSERT inside the lambda leaves just the lambda, so chosen and passes are declared
    // outside with values that make the later checks fail. The team is local to it and is
    // destroyed before the live blocks are counted.
    withinSeconds(30, [&] {
        Team team(machine, stop);
        ASSERT_EQ(team.start(TeamPlan{1u << 20, 2, {0, 1}}), TeamStart::Ready);
        TeamTrial trial(team, *findTest("copy"), 1u << 20, 0);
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
    // Runs of passes with the same kernel collapse into one turn. This loses no turn, since the
    // last kernel of a round differs from the first of the next.
    for (const auto& p : passes)
        if (turns.empty() || turns.back() != p.kernel) turns.push_back(p.kernel);
    const std::vector<std::string> round = {"words", "libc", "sse2", "avx2-prefetch"};
    std::vector<std::string> rounds;
    for (int r = 0; r < TRIAL_ROUNDS; ++r) rounds.insert(rounds.end(), round.begin(), round.end());
    EXPECT_EQ(turns, rounds);
    EXPECT_EQ(machine.counting.counts().liveBlocks, 0u);
}

// passBytes is the expected length of each pass, given the buffer and cache sizes.
struct TrialLengthCase {
    std::size_t bufferBytes;
    std::uint64_t cacheBytes;
    std::size_t passBytes;
};

// "Buffer1000MiBCache36MiB".
std::string trialName(const TrialLengthCase& c) {
    return "Buffer" + std::to_string(c.bufferBytes >> 20) + "MiBCache" +
           std::to_string(c.cacheBytes >> 20) + "MiB";
}

// Found by GoogleTest through the argument's namespace, so failures show the case's name instead
// of its raw bytes.
void PrintTo(const TrialLengthCase& c, std::ostream* out) { *out << trialName(c); }

class TrialLengths : public testing::TestWithParam<TrialLengthCase> {};

TEST_P(TrialLengths, MainMemorySizesAreTriedOnAPartBeyondTheCaches) {
    const TrialLengthCase c = GetParam();
    FakeTeamMachine machine;
    machine.passNs = 10000000;
    std::atomic<bool> stop{false};
    withinSeconds(30, [&] {
        Team team(machine, stop);
        ASSERT_EQ(team.start(TeamPlan{c.bufferBytes, 2, {-1}}), TeamStart::Ready);
        TeamTrial trial(team, *findTest("fill"), c.bufferBytes, c.cacheBytes);
        EXPECT_GT(trial.rate(allKernels().front()), 0.0);
    });
    const std::vector<FakeTeamMachine::Pass> passes = machine.takePasses();
    // Without this an empty record would let the loop below succeed without checking anything.
    ASSERT_FALSE(passes.empty());
    for (const auto& p : passes) EXPECT_EQ(p.bytes, c.passBytes);
}

constexpr std::size_t MIB = std::size_t{1} << 20;

// A part is twice the cache, 72 MiB for 36 and 512 MiB for 256, and 64 MiB where the cache size is
// 0. A 1 MiB buffer is shorter than that part and is passed over whole.
INSTANTIATE_TEST_SUITE_P(Cases, TrialLengths,
                         testing::Values(TrialLengthCase{MIB, 36 * MIB, MIB},
                                         TrialLengthCase{100 * MIB, 36 * MIB, 72 * MIB},
                                         TrialLengthCase{1000 * MIB, 36 * MIB, 72 * MIB},
                                         TrialLengthCase{1000 * MIB, 0, 64 * MIB},
                                         TrialLengthCase{1000 * MIB, 256 * MIB, 512 * MIB}),
                         [](const testing::TestParamInfo<TrialLengthCase>& p) {
                             return trialName(p.param);
                         });

// The clock only moves with passes, so the span from the first pass to the
// end of the last is the trial's cycle, give or take the closing passes.
TEST(KernelChoice, ATeamIsTriedInLongerCyclesThanOneThread) {
    // One entry in cpus is a single thread, two are a team; cycleNs is the shortest span that row
    // may take.
    struct Row {
        std::vector<int> cpus;
        std::uint64_t cycleNs;
    };
    for (const Row& row :
         {Row{{-1}, TeamTrial::TRIAL_CYCLE_NS}, Row{{-1, -1}, TeamTrial::TEAM_TRIAL_CYCLE_NS}}) {
        SCOPED_TRACE(row.cpus.size());
        FakeTeamMachine machine;
        machine.passNs = 1000000;
        std::atomic<bool> stop{false};
        withinSeconds(30, [&] {
            Team team(machine, stop);
            ASSERT_EQ(team.start(TeamPlan{MIB, 2, row.cpus}), TeamStart::Ready);
            TeamTrial trial(team, *findTest("fill"), MIB, 0);
            EXPECT_GT(trial.rate(allKernels().front()), 0.0);
        });
        const std::vector<FakeTeamMachine::Pass> passes = machine.takePasses();
        ASSERT_FALSE(passes.empty());
        std::uint64_t first = passes.front().at, last = first;
        // Passes of two threads need not be recorded in order of time, so both ends are searched
        // for.
        for (const auto& p : passes) {
            first = std::min(first, p.at);
            last = std::max(last, p.at);
        }
        // The recorded time is taken as a pass's start, so one pass length is added: starts at 0,
        // 1 and 2 ms span 3 ms. The upper bound below allows one extra pass per thread, 2 ms for
        // the team.
        const std::uint64_t span = last + machine.passNs - first;
        EXPECT_GE(span, row.cycleNs);
        EXPECT_LE(span, row.cycleNs + row.cpus.size() * machine.passNs);
    }
}

}  // namespace
