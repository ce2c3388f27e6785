/*
 * Picks a kernel by trial: rates are gathered round by round, reduced to a median for each
 * candidate, and compared. The team trial turns one measurement into one short team cycle, whose
 * length and byte count are fixed at construction. A cycle that does not complete counts as a rate
 * of 0.
 */
#include "engine/kernel_choice.h"

#include <algorithm>

#include "engine/buffer_size.h"

const PassKernel* chooseFastest(const std::vector<const PassKernel*>& candidates,
                                KernelTrial& trial, int rounds) {
    std::vector<std::vector<double>> rates(candidates.size());
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < candidates.size(); ++i)
            rates[i].push_back(trial.rate(*candidates[i]));
    const PassKernel* chosen = nullptr;
    double chosenRate = 0.0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        std::vector<double>& r = rates[i];
        if (r.empty()) continue;
        std::sort(r.begin(), r.end());
        // With an even number of rounds this is the upper middle value: of four rates, r[2].
        const double median = r[r.size() / 2];
        // Strictly greater, so a tie keeps the earlier candidate and a median of 0 is not chosen.
        if (median > chosenRate) {
            chosen = candidates[i];
            chosenRate = median;
        }
    }
    return chosen;
}

TeamTrial::TeamTrial(Team& team, const TestRow& trialTest, std::size_t bufferBytes,
                     std::uint64_t cacheBytes)
    : members(team), test(trialTest) {
    rule.cycleNs = team.size() > 1 ? TEAM_TRIAL_CYCLE_NS : TRIAL_CYCLE_NS;
    const std::uint64_t enough = std::max<std::uint64_t>(TRIAL_MIN_BYTES, 2 * cacheBytes);
    // With a 16 MiB cache, twice that is below the 64 MiB floor, so a 1000 MiB buffer is tried on
    // 64 MiB.
    rule.bytes = bufferBytes < enough ? bufferBytes : static_cast<std::size_t>(enough);
    rule.passBudget = passBudgetForBytes(rule.bytes);
}

double TeamTrial::rate(const PassKernel& kernel) {
    TeamCycle cycle;
    if (!members.runCycle(test, kernel, rule, cycle)) return 0.0;
    return teamBytesPerSecond(cycle);
}
