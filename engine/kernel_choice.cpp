/*
 * Picks a kernel in two stages. cachePlace sets the buffers' size against the cache, and
 * likelyKernels turns that into an ordered list without repeats; chooseFastest then measures the
 * list in rounds through a KernelTrial, here TeamTrial running short cycles on the team. The order
 * of the list matters to the end, because the first candidate inside the final band wins, not the
 * one with the highest figure. A rate of 0 at any point gives up the whole choice.
 */
#include "engine/kernel_choice.h"

#include <algorithm>
#include <cstring>

#include "engine/buffer_size.h"

namespace {

struct Candidate {
    const PassKernel* kernel;
    std::vector<double> rounds;
    bool measured = true;  // still measured each round

    double figure() const {
        std::vector<double> sorted = rounds;
        std::sort(sorted.begin(), sorted.end());
        // An even count takes the upper of the two middle rounds: of four, the third smallest.
        return sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
    }
    double best() const {
        return rounds.empty() ? 0.0 : *std::max_element(rounds.begin(), rounds.end());
    }
    double lowest() const {
        return rounds.empty() ? 0.0 : *std::min_element(rounds.begin(), rounds.end());
    }
    bool agrees(double agreement) const {
        const double f = figure();
        const auto close = std::count_if(rounds.begin(), rounds.end(), [&](double r) {
            return r >= f * (1 - agreement) && r <= f * (1 + agreement);
        });
        // The figure is itself a round and counts as close. Of five rounds three must be close,
        // since twice two is below five.
        return close >= 2 && 2 * static_cast<std::size_t>(close) >= rounds.size();
    }
};

const Candidate* leaderOf(const std::vector<Candidate>& all, bool measuredOnly) {
    const Candidate* leader = nullptr;
    // The strict comparison leaves a tie with the earlier candidate.
    for (const Candidate& c : all)
        if ((c.measured || !measuredOnly) && (!leader || c.figure() > leader->figure()))
            leader = &c;
    return leader;
}

// Whether no candidate but the leader can come into the band: every other
// one's best round is below `floor` of the leader's lowest.
bool clearLead(const std::vector<Candidate>& all, const Candidate& leader, double floor) {
    // Dropped candidates are checked as well, since they still count in the pick. With a lowest
    // leader round of 100 and a floor of 0.95, a rival's best of 95 keeps the trial going.
    for (const Candidate& c : all)
        if (&c != &leader && c.best() >= floor * leader.lowest()) return false;
    return true;
}

}  // namespace

const PassKernel* chooseFastest(const std::vector<const PassKernel*>& candidates,
                                KernelTrial& trial, const TrialRule& rule) {
    std::vector<Candidate> all;
    for (const PassKernel* k : candidates) all.push_back({k, {}});
    if (all.empty()) return nullptr;
    for (int round = 1; round <= rule.maxRounds; ++round) {
        for (Candidate& c : all) {
            if (!c.measured) continue;
            const double r = trial.rate(*c.kernel);
            if (r <= 0.0) return nullptr;
            c.rounds.push_back(r);
        }
        // One round says nothing of the noise, nor of who is far behind: a
        // busy neighbour may have had the CPU for most of it. The second is
        // the first to compare with.
        if (round < 2) continue;
        // Never null: the leader of a round is never dropped, so at least one candidate stays
        // measured.
        const Candidate* leader = leaderOf(all, true);
        if (leader->agrees(rule.agreement) &&
            (round >= rule.minRounds || clearLead(all, *leader, rule.floor)))
            break;
        // With a leader's figure of 100 and a drop of 0.85, a best round of 84 drops a candidate
        // and 85 keeps it. Its best round is used so that one slow round alone cannot put it out.
        const double bar = rule.drop * leader->figure();
        for (Candidate& c : all)
            if (&c != leader && c.best() < bar) c.measured = false;
    }
    // Every candidate counts here, those dropped early too: a leader whose
    // later rounds fell may have fallen below one of them.
    const Candidate& leader = *leaderOf(all, false);
    const double best = leader.figure();
    const double spread = (leader.best() - leader.lowest()) / best;
    // Leader rounds of 98, 100 and 102 spread by 0.04, so a tie of 0.97 widens to a band of 0.96;
    // a spread of 0.10 would stop at the floor of 0.95.
    const double band = std::max(rule.floor, std::min(rule.tie, 1.0 - spread));
    for (const Candidate& c : all)
        if (c.figure() >= band * best) return c.kernel;
    return nullptr;
}

TrialRule trialRuleAt(CachePlace place) {
    TrialRule rule;
    // The band becomes exactly 1, so list order settles only equal figures. clearLead grows
    // stricter too: every rival's best must be below the leader's lowest round.
    if (place == CachePlace::Near) rule.tie = rule.floor = 1.0;
    return rule;
}

CachePlace cachePlace(std::uint64_t bufferBytes, int buffers, int threads,
                      std::uint64_t cacheBytes) {
    if (!cacheBytes) return CachePlace::Near;
    const std::uint64_t own = bufferBytes * static_cast<std::uint64_t>(buffers);
    // Three buffers of 1 MB on four threads make 12 MB, within a cache of 24 MB or more. With 20
    // MB they are near: one thread's 3 MB is far from the 40 MB that beyond needs.
    if (own * static_cast<std::uint64_t>(threads) * 2 <= cacheBytes) return CachePlace::Within;
    if (own >= 2 * cacheBytes) return CachePlace::Beyond;
    return CachePlace::Near;
}

namespace {

// Each group takes the first of its names the machine offers.
using Group = std::vector<const char*>;

const Group VECTOR = {"avx2", "sse2"};
// Falls back to the plain vector names, so this group can yield the kernel VECTOR already gave;
// likelyKernels removes the repeat.
const Group PREFETCH = {"avx2-prefetch", "sse2-prefetch", "avx2", "sse2"};
const Group STREAM = {"stream"};
const Group WORDS = {"words"};
const Group LIBC = {"libc"};

const PassKernel* firstOffered(const Group& group, const std::vector<const PassKernel*>& offered) {
    for (const char* name : group)
        for (const PassKernel* k : offered)
            if (!std::strcmp(k->name, name)) return k;
    return nullptr;
}

// Whether two kernels run the same code for the test.
bool samePass(const TestRow& test, const PassKernel& a, const PassKernel& b) {
    // Compares only the pass the test would run: two kernels with different copies but one shared
    // read are the same for a test that writes nothing.
    if (test.writes == 0) return a.read == b.read;
    if (test.reads > 0) return a.copy == b.copy;
    return a.fill == b.fill;
}

}  // namespace

std::vector<const PassKernel*> likelyKernels(const TestRow& test, CachePlace place,
                                             bool teamBeyondCache,
                                             const std::vector<const PassKernel*>& offered) {
    std::vector<Group> groups;
    if (test.writes == 0)
        groups = {VECTOR, PREFETCH, WORDS};
    else if (place == CachePlace::Within)
        groups = {VECTOR, PREFETCH, WORDS, LIBC, STREAM};
    else if (place == CachePlace::Beyond)
        groups = {STREAM, PREFETCH, LIBC, WORDS};
    else if (teamBeyondCache)
        groups = {STREAM, VECTOR, PREFETCH, LIBC, WORDS};
    else
        groups = {VECTOR, PREFETCH, STREAM, WORDS, LIBC};
    std::vector<const PassKernel*> likely;
    for (const Group& group : groups) {
        const PassKernel* k = firstOffered(group, offered);
        if (!k) continue;
        bool seen = false;
        // The earlier kernel keeps its place, so a repeat costs no trial time and does not change
        // the order.
        for (const PassKernel* earlier : likely) seen = seen || samePass(test, *earlier, *k);
        if (!seen) likely.push_back(k);
    }
    return likely;
}

TeamTrial::TeamTrial(Team& team, const TestRow& trialTest, std::size_t bufferBytes,
                     std::uint64_t cacheBytes)
    : members(team), test(trialTest) {
    rule.cycleNs = team.size() > 1 ? TEAM_TRIAL_CYCLE_NS : TRIAL_CYCLE_NS;
    // With a 40 MB cache, a 1000 MB buffer is tried on its first 80 MB; with an unknown cache, on
    // 64 MB. Smaller buffers are used whole.
    const std::uint64_t enough = std::max<std::uint64_t>(TRIAL_MIN_BYTES, 2 * cacheBytes);
    rule.bytes = bufferBytes < enough ? bufferBytes : static_cast<std::size_t>(enough);
    // Follows the line above because the budget depends on the reduced size.
    rule.passBudget = passBudgetForBytes(rule.bytes);
}

double TeamTrial::rate(const PassKernel& kernel) {
    TeamCycle cycle;
    // A cycle that did not run becomes the 0 at which chooseFastest stops.
    if (!members.runCycle(test, kernel, rule, cycle)) return 0.0;
    double sum = 0.0;
    for (const ThreadRun& run : cycle.threads) sum += threadBytesPerSecond(run);
    return sum;
}

const PassKernel* chooseKernel(Team& team, const TestRow& test, std::size_t bufferBytes,
                               std::uint64_t cacheBytes, CpuFeatures features) {
    const int threads = team.size();
    const CachePlace place = cachePlace(bufferBytes, test.buffers, threads, cacheBytes);
    // Matters only near the edge. An unknown cache size of 0 makes it true for any buffer, which
    // puts the stream kernel first in the list.
    const bool teamBeyond =
        static_cast<std::uint64_t>(bufferBytes) * test.buffers * threads > cacheBytes;
    TeamTrial trial(team, test, bufferBytes, cacheBytes);
    return chooseFastest(likelyKernels(test, place, teamBeyond, offeredKernels(features)), trial,
                         trialRuleAt(place));
}
