#include "engine/kernel_choice.h"

#include "engine/buffer_size.h"

const PassKernel* chooseFastest(const std::vector<const PassKernel*>& candidates,
                                KernelTrial& trial, int rounds) {
    std::vector<double> best(candidates.size(), 0.0);
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const double rate = trial.rate(*candidates[i]);
            if (rate > best[i]) best[i] = rate;
        }
    const PassKernel* chosen = nullptr;
    double chosenRate = 0.0;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (best[i] > chosenRate) {
            chosen = candidates[i];
            chosenRate = best[i];
        }
    return chosen;
}

TeamTrial::TeamTrial(Team& team, PassOp testOp, std::size_t bufferBytes)
    : members(team), op(testOp) {
    rule.cycleNs = TRIAL_CYCLE_NS;
    rule.bytes = bufferBytes < TRIAL_MAX_BYTES ? bufferBytes : TRIAL_MAX_BYTES;
    rule.passBudget = passBudgetForBytes(rule.bytes);
}

double TeamTrial::rate(const PassKernel& kernel) {
    TeamCycle cycle;
    if (!members.runCycle(kernel, op, rule, cycle)) return 0.0;
    return teamBytesPerSecond(cycle);
}
