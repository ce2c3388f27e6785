// "auto": the fastest kernel this machine has for a test at a size, found
// by a short trial before the timed cycles. Each candidate is measured in
// turn, A B C A B C, and keeps its best round, so a neighbour's burst on a
// shared machine does not decide the choice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/kernel_family.h"
#include "engine/team_runner.h"

// One short measurement of a kernel, in bytes per second; 0 when it could
// not be measured (the run was stopped).
class KernelTrial {
public:
    virtual ~KernelTrial() = default;
    virtual double rate(const PassKernel& kernel) = 0;
};

constexpr int TRIAL_ROUNDS = 2;

// The candidate with the best round; of equals, the earlier. nullptr when
// there is none or nothing could be measured.
const PassKernel* chooseFastest(const std::vector<const PassKernel*>& candidates,
                                KernelTrial& trial, int rounds = TRIAL_ROUNDS);

// The trial on a started team: one short cycle per measurement, the team's
// figure as the rate, over at most TRIAL_MAX_BYTES of each buffer (beyond
// every cache, so main-memory sizes need not be passed over whole).
class TeamTrial : public KernelTrial {
public:
    static constexpr std::size_t TRIAL_MAX_BYTES = std::size_t{256} << 20;
    static constexpr std::uint64_t TRIAL_CYCLE_NS = 20000000;

    TeamTrial(Team& team, PassOp op, std::size_t bufferBytes);
    double rate(const PassKernel& kernel) override;

private:
    Team& members;
    PassOp op;
    TeamCycleRule rule;
};
