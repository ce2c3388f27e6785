#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/kernel_choice.h"
#include "tests/engine/team_fakes.h"

namespace {

// Rates by kernel name, one a round, the last repeated once the list runs
// out; 0 for every ask from `stopAt` on (the run was stopped). What was
// asked, in order.
struct ScriptedTrial : KernelTrial {
    std::map<std::string, std::vector<double>> rates;
    std::size_t stopAt = SIZE_MAX;
    std::vector<std::string> asked;
    std::map<std::string, std::vector<double>> served;
    double rate(const PassKernel& kernel) override {
        const std::vector<double>& r = rates[kernel.name];
        const std::size_t round = served[kernel.name].size();
        const bool stopped = asked.size() >= stopAt || r.empty();
        asked.push_back(kernel.name);
        if (stopped) return 0.0;
        const double rate = r[std::min(round, r.size() - 1)];
        served[kernel.name].push_back(rate);
        return rate;
    }
};

// Lets a comparison with no kernel fail with a readable text instead of dereferencing null.
std::string nameOf(const PassKernel* kernel) { return kernel ? kernel->name : "(none)"; }

const CpuFeatures ALL = FEATURE_SSE2 | FEATURE_AVX2 | FEATURE_AVX512 | FEATURE_PREFETCHW;
const CpuFeatures ZEN3 = FEATURE_SSE2 | FEATURE_AVX2 | FEATURE_PREFETCHW;

std::vector<const PassKernel*> kernelsNamed(const std::vector<std::string>& names) {
    std::vector<const PassKernel*> kernels;
    for (const std::string& name : names) {
        const PassKernel* k = nullptr;
        EXPECT_EQ(findKernel(name, ALL, k), KernelLookup::Found) << name;
        if (k) kernels.push_back(k);
    }
    return kernels;
}

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct TrialCase {
    const char* name;
    std::map<std::string, std::vector<double>> rates;  // candidates in the prior's order
    std::vector<std::string> order;
    std::string pick;
    std::size_t asks;  // measurements the trial took
    std::size_t stopAt = SIZE_MAX;
    CachePlace place = CachePlace::Beyond;  // whose rule the pick follows
};

void PrintTo(const TrialCase& c, std::ostream* out) { *out << c.name; }

class TrialRounds : public testing::TestWithParam<TrialCase> {};

// The rule of the pick, read off what the trial was served: the pick's
// median is at least the rule's floor (0.95, near the cache's edge 1) of
// every candidate's, whether or not the trial stopped measuring it early.
TEST_P(TrialRounds, PicksByTheRoundsAndNeverBelowTheBestOfTheTrial) {
    const TrialCase& c = GetParam();
    ScriptedTrial trial;
    trial.rates = c.rates;
    trial.stopAt = c.stopAt;
    const TrialRule rule = trialRuleAt(c.place);
    const PassKernel* pick = chooseFastest(kernelsNamed(c.order), trial, rule);
    EXPECT_EQ(nameOf(pick), c.pick);
    EXPECT_EQ(trial.asked.size(), c.asks);
    // Every round measures the candidates still in, in the order given.
    for (std::size_t i = 1; i < trial.asked.size() && i < c.order.size(); ++i)
        EXPECT_EQ(trial.asked[i], c.order[i]);
    if (!pick) return;
    double best = 0;
    for (const auto& [name, rates] : trial.served) best = std::max(best, medianOf(rates));
    EXPECT_GE(medianOf(trial.served[pick->name]), rule.floor * best);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrialRounds,
    testing::Values(
        // Two agreeing rounds and a lead no other's best round comes near
        // settle it.
        TrialCase{"ClearWinner",
                  {{"stream", {22, 22.3}}, {"avx2-prefetch", {15, 15.2}}, {"libc", {20, 20.1}}},
                  {"stream", "avx2-prefetch", "libc"},
                  "stream",
                  6},
        // A lead within the band's reach takes a third round; one far behind
        // is not measured a third time.
        TrialCase{"CloseWinner",
                  {{"stream", {22, 22.3, 22.1}},
                   {"avx2-prefetch", {15, 15.2}},
                   {"libc", {20.5, 21, 20.6}}},
                  {"stream", "avx2-prefetch", "libc"},
                  "stream",
                  8},
        // A neighbour's load comes and goes: the rounds disagree, the trial
        // goes on until the leader's agree, and the leader is the one that
        // settled, not the one with a lucky second round.
        TrialCase{"NoisyThenSettled",
                  {{"stream", {14, 9, 14.2}}, {"avx2", {7, 15, 6.9}}},
                  {"stream", "avx2"},
                  "stream",
                  6},
        // A burst on one round of the best: the median keeps its figure, and
        // the one clearly behind is not measured again.
        TrialCase{"BurstOnTheBest",
                  {{"avx2", {64, 30, 63}}, {"avx2-prefetch", {58, 57}}, {"words", {50, 51}}},
                  {"avx2", "avx2-prefetch", "words"},
                  "avx2",
                  8},
        // A lucky round of a slow one decides nothing, nor does a busy
        // neighbour on another's first round; one dropped from the rounds
        // after the lucky one still counts.
        TrialCase{"LuckOnASlowOne",
                  {{"words", {5, 5, 5}}, {"libc", {6, 30, 6}}, {"avx2", {2, 9, 9}}},
                  {"words", "libc", "avx2"},
                  "avx2",
                  7},
        // Within the tie the trial cannot tell: the prior's first is kept.
        TrialCase{"TieGoesToThePrior",
                  {{"stream", {21.6, 21.7}}, {"libc", {22.0, 22.1}}},
                  {"stream", "libc"},
                  "stream",
                  6},
        // Near the cache's edge the prior is a guess: a team whose buffers
        // the reported cache cannot hold, in the caches of the several its
        // CPUs span, keeps the temporal stores its trial found faster,
        // however little faster and however the leader's rounds spread.
        TrialCase{"NearTheEdgeTheTrialDecides",
                  {{"stream", {96, 96.5, 96}},
                   {"avx2", {70, 71}},
                   {"libc", {98, 97, 98.5}},
                   {"words", {100, 92, 101}}},
                  {"stream", "avx2", "libc", "words"},
                  "words",
                  11,
                  SIZE_MAX,
                  CachePlace::Near},
        // The same rounds where the size says the buffers are beyond the
        // cache: within the leader's spread the prior's first is kept.
        TrialCase{"BeyondThePriorDecidesTies",
                  {{"stream", {96, 96.5, 96}},
                   {"avx2", {70, 71}},
                   {"libc", {98, 97, 98.5}},
                   {"words", {100, 92, 101}}},
                  {"stream", "avx2", "libc", "words"},
                  "stream",
                  11},
        // The leader's rounds spread by 10 %: the trial cannot tell one 1 %
        // behind from it, and the prior's first is kept, though not one
        // more than 5 % behind.
        TrialCase{"NoisyTieGoesToThePrior",
                  {{"stream", {20, 19.8, 20.2}}, {"libc", {21, 19, 20.8}}},
                  {"stream", "libc"},
                  "stream",
                  6},
        TrialCase{"NoisyButClearlyBehind",
                  {{"stream", {19, 19.2, 19.3}}, {"libc", {21, 19, 20.8}}},
                  {"stream", "libc"},
                  "libc",
                  6},
        // Rounds that never agree end at the cap, and the rule still picks.
        TrialCase{"NeverAgrees",
                  {{"stream", {10, 20, 12, 24, 16}}, {"libc", {11, 19, 13, 23, 15}}},
                  {"stream", "libc"},
                  "stream",
                  10},
        // A stop ends the trial with no pick, mid-round too.
        TrialCase{"Stopped",
                  {{"stream", {10, 20, 12}}, {"libc", {11, 19, 13}}},
                  {"stream", "libc"},
                  "(none)",
                  4,
                  3}),
    [](const testing::TestParamInfo<TrialCase>& p) { return std::string(p.param.name); });

TEST(KernelChoice, ChoosesOnlyAmongWhatTheMachineOffers) {
    ScriptedTrial trial;
    trial.rates = {{"words", {5, 5}},         {"libc", {4, 4}},     {"sse2", {3, 3}},
                   {"sse2-prefetch", {2, 2}}, {"avx2", {2, 2}},     {"avx512-prefetch", {2, 2}},
                   {"stream", {1, 1}},        {"avx512", {50, 50}}, {"avx2-prefetch", {40, 40}}};
    EXPECT_EQ(nameOf(chooseFastest(offeredKernels(FEATURE_SSE2), trial)), "words");
    for (const std::string& name : trial.asked) {
        EXPECT_NE(name, "avx512");
        EXPECT_NE(name, "avx2-prefetch");
    }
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
    // Passes a fraction of the trial's cycle, so that a pass more or less
    // on the clock the two threads share moves a figure by a few per cent.
    machine.kernelNs = {
        {"words", 130000}, {"libc", 120000}, {"sse2", 125000}, {"avx2-prefetch", 100000}};
    std::atomic<bool> stop{false};
    std::vector<FakeTeamMachine::Pass> passes;
    const PassKernel* chosen = nullptr;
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
    for (const auto& p : passes)
        if (turns.empty() || turns.back() != p.kernel) turns.push_back(p.kernel);
    const std::vector<std::string> round = {"words", "libc", "sse2", "avx2-prefetch"};
    std::vector<std::string> rounds;
    for (int r = 0; r < 2; ++r) rounds.insert(rounds.end(), round.begin(), round.end());
    // The fake's figures agree at once and the lead is clear: two rounds
    // settle them.
    EXPECT_EQ(turns, rounds);
    EXPECT_EQ(machine.counting.counts().liveBlocks, 0u);
}

// The fake's one clock moves a pass's cost on every pass of any thread, so
// a measurement's span on it is its cycle and the passes that end it.
TEST(KernelChoice, ATeamsTrialCyclesAreShorterThanOneThreads) {
    const struct {
        std::vector<int> cpus;
        std::uint64_t cycleNs;
    } rows[] = {{{-1}, TeamTrial::TRIAL_CYCLE_NS}, {{-1, -1, -1}, TeamTrial::TEAM_TRIAL_CYCLE_NS}};
    for (const auto& r : rows) {
        FakeTeamMachine machine;
        machine.passNs = 100000;
        std::atomic<bool> stop{false};
        withinSeconds(30, [&] {
            Team team(machine, stop);
            ASSERT_EQ(team.start(TeamPlan{1u << 20, 1, r.cpus}), TeamStart::Ready);
            TeamTrial trial(team, *findTest("fill"), 1u << 20, 0);
            const std::uint64_t before = machine.now;
            EXPECT_GT(trial.rate(allKernels().front()), 0.0);
            const std::uint64_t span = machine.now - before;
            EXPECT_GE(span, r.cycleNs) << r.cpus.size() << " threads";
            EXPECT_LE(span, r.cycleNs + r.cpus.size() * 2 * machine.passNs) << r.cpus.size();
        });
    }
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

TEST(KernelPrior, PlacesASelectionByTheLastLevelCache) {
    const std::uint64_t L3 = 32 * MIB;
    const struct {
        std::uint64_t bytes;
        int buffers, threads;
        std::uint64_t cache;
        CachePlace place;
    } rows[] = {
        {MIB, 1, 1, L3, CachePlace::Within},
        {10 * MIB, 1, 1, L3, CachePlace::Within},
        {10 * MIB, 2, 1, L3, CachePlace::Near},  // one core leaves its cache early
        {32 * MIB, 2, 1, L3, CachePlace::Beyond},
        {1000 * MIB, 1, 1, L3, CachePlace::Beyond},
        {MIB, 1, 15, L3, CachePlace::Within},
        // A team's buffers beyond the reported cache may still be in the
        // caches of the several it spans.
        {4 * MIB, 2, 15, L3, CachePlace::Near},
        {10 * MIB, 1, 15, L3, CachePlace::Near},
        {100 * MIB, 1, 15, L3, CachePlace::Beyond},
        {1000 * MIB, 2, 1, 0, CachePlace::Near},  // the cache unknown
    };
    for (const auto& r : rows)
        EXPECT_EQ(cachePlace(r.bytes, r.buffers, r.threads, r.cache), r.place)
            << (r.bytes >> 20) << " MiB x " << r.buffers << " x " << r.threads << " threads";
}

std::vector<std::string> namesOf(const std::vector<const PassKernel*>& kernels) {
    std::vector<std::string> names;
    for (const PassKernel* k : kernels) names.push_back(k->name);
    return names;
}

TEST(KernelPrior, TriesTheKernelsLikelyAtThePlaceOnTheMachine) {
    using Names = std::vector<std::string>;
    const struct {
        const char* test;
        CachePlace place;
        bool teamBeyond;
        CpuFeatures features;
        Names names;
    } rows[] = {
        {"fill",
         CachePlace::Within,
         false,
         ZEN3,
         {"avx2", "avx2-prefetch", "words", "libc", "stream"}},
        {"copy", CachePlace::Beyond, true, ZEN3, {"stream", "avx2-prefetch", "libc", "words"}},
        {"fill",
         CachePlace::Near,
         false,
         ZEN3,
         {"avx2", "avx2-prefetch", "stream", "words", "libc"}},
        {"fill",
         CachePlace::Near,
         true,
         ZEN3,
         {"stream", "avx2", "avx2-prefetch", "libc", "words"}},
        // Wider is not faster: the 512-bit forms are left to --kernel.
        {"fill", CachePlace::Beyond, true, ALL, {"stream", "avx2-prefetch", "libc", "words"}},
        {"fill", CachePlace::Beyond, true, FEATURE_SSE2, {"stream", "sse2", "libc", "words"}},
        {"fill", CachePlace::Within, false, FEATURE_NONE, {"words", "libc"}},
        {"fill", CachePlace::Beyond, true, FEATURE_NONE, {"libc", "words"}},
        // Reading, stream's passes are avx2's and libc's are words'.
        {"read", CachePlace::Beyond, true, ZEN3, {"avx2", "avx2-prefetch", "words"}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(namesOf(likelyKernels(*findTest(r.test), r.place, r.teamBeyond,
                                        offeredKernels(r.features))),
                  r.names)
            << r.test << " at place " << static_cast<int>(r.place) << ", features " << r.features;
}

}  // namespace
