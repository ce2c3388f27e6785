// "auto": the fastest kernel this machine has for a test at a size, found
// by a short trial before the timed cycles. A prior from the size narrows
// the kernels worth trying and, where the size says clearly whether the
// buffers are in cache, decides where the trial cannot tell them apart; the
// trial measures the rest in turn, A B C A B C, and goes on
// while its leader's rounds disagree, so neither a neighbour's burst nor a
// lucky moment on a shared machine decides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/kernel_family.h"
#include "engine/team_runner.h"
#include "engine/test_table.h"

// Where a selection's buffers lie against the last-level cache, as far as
// its reported size can say: within it even with every thread's buffers
// together (at most half the cache), beyond it with one thread's alone (at
// least twice the cache), or near its edge, which is also where it lies
// when the size is unknown (0). A team on CPUs that span several caches
// keeps more in cache than the reported size says, hence the wide edge.
enum class CachePlace { Within, Near, Beyond };
CachePlace cachePlace(std::uint64_t bufferBytes, int buffers, int threads,
                      std::uint64_t cacheBytes);

// One short measurement of a kernel, in bytes per second; 0 when it could
// not be measured (the run was stopped).
class KernelTrial {
public:
    virtual ~KernelTrial() = default;
    virtual double rate(const PassKernel& kernel) = 0;
};

// How long the trial goes on and how it reads its rounds. A candidate's
// figure is the median of its rounds (of two, the higher). The rule of the
// pick: of the candidates whose figure is within a band of the best figure
// of the trial, every candidate counted, the first in the order given (the
// prior's). The band is `tie`, or as wide as the leader's rounds spread
// when they spread more, but never wider than `floor`: the trial cannot
// tell kernels apart more finely than its own rounds agree, and the pick
// is never below `floor` of the best kernel the trial measured.
struct TrialRule {
    int minRounds = 3;
    int maxRounds = 5;
    // The leader's rounds agree when at least half of them, and at least
    // two, lie within this part of its figure; then the trial ends. It ends
    // after two rounds already when they agree and its lead is clear: every
    // other candidate's best round below `floor` of its lowest, so that no
    // round more could bring one into the band.
    double agreement = 0.05;
    double tie = 0.97;
    double floor = 0.95;
    // From the second round on, a candidate whose best round is below this
    // part of the leader's figure is measured no more.
    double drop = 0.85;
};

// The rule for a selection at `place`. Near the cache's edge the prior is a
// guess (a team on CPUs that span several caches keeps more of its buffers
// in cache than the reported size says), so it orders the trial but decides
// nothing: the trial's best is the pick.
TrialRule trialRuleAt(CachePlace place);

// The pick by the rule above; nullptr when there is no candidate or the
// trial was stopped (a rate of 0 ends it).
const PassKernel* chooseFastest(const std::vector<const PassKernel*>& candidates,
                                KernelTrial& trial, const TrialRule& rule = {});

// The prior: the offered kernels worth trying for `test` at `place`, the
// likeliest first. Within the cache temporal stores lead (vector stores,
// the string instructions, the C library), and `stream` comes last: beyond
// the private caches some processors copy faster with it. Beyond the cache
// non-temporal stores lead (`stream`), then the write-prefetching form, the
// C library, which turns to non-temporal stores on large blocks, and the
// string instructions; near the edge, all of them, in the order the team's
// whole working set suggests. The 512-bit forms are left to --kernel: on
// the machines measured they were never the fastest. A test that writes
// nothing is tried on its reading forms only, each once.
std::vector<const PassKernel*> likelyKernels(const TestRow& test, CachePlace place,
                                             bool teamBeyondCache,
                                             const std::vector<const PassKernel*>& offered);

// The trial on a started team: one short cycle per measurement, the sum of
// the threads' own rates as the figure. The timed cycles keep every thread
// at work to the common end, so their figure is that sum too; the sum, not
// the short cycle's own figure, so that the last thread's closing pass, a
// good part of a short cycle, does not decide. Main-memory
// sizes are tried on a part of each buffer still well beyond the last cache
// (`cacheBytes`, 0 when unknown), so that a trial at 1000 MB takes as long
// as one at 100 MB. A team's cycles are shorter than one thread's: a team's
// timed cycle takes its whole second, the threads sharing the memory, so
// its trial is what holds back the first figure, and its figure sums every
// thread's rate, which a neighbour on one CPU moves less than a lone
// thread's. One thread's timed cycles at main-memory sizes end on their
// budget in a fraction of a second; its trial can take the longer rounds.
class TeamTrial : public KernelTrial {
public:
    static constexpr std::size_t TRIAL_MIN_BYTES = std::size_t{64} << 20;
    static constexpr std::uint64_t TRIAL_CYCLE_NS = 30000000;
    static constexpr std::uint64_t TEAM_TRIAL_CYCLE_NS = 10000000;

    TeamTrial(Team& team, const TestRow& test, std::size_t bufferBytes, std::uint64_t cacheBytes);
    double rate(const PassKernel& kernel) override;

private:
    Team& members;
    const TestRow& test;
    TeamCycleRule rule;
};

// auto's choice for a started team: the prior's kernels for the selection,
// tried on the team. nullptr when the trial was stopped.
const PassKernel* chooseKernel(Team& team, const TestRow& test, std::size_t bufferBytes,
                               std::uint64_t cacheBytes, CpuFeatures features);
