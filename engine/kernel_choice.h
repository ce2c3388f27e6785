// "auto": the fastest kernel this machine has for a test at a size, found
// by a short trial before the timed cycles. Each candidate is measured in
// turn, A B C A B C, and keeps the median of its rounds, so neither a
// neighbour's burst nor a lucky moment on a shared machine decides.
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

constexpr int TRIAL_ROUNDS = 3;

// The candidate with the best median; of equals, the earlier. nullptr when
// there is none or nothing could be measured.
const PassKernel* chooseFastest(const std::vector<const PassKernel*>& candidates,
                                KernelTrial& trial, int rounds = TRIAL_ROUNDS);

// The trial on a started team: one short cycle per measurement, the team's
// figure as the rate. Main-memory sizes are tried on a part of each buffer
// still well beyond the last cache (`cacheBytes`, 0 when unknown), so that
// a trial at 1000 MB takes as long as one at 100 MB. A team's cycles are
// longer: its figure ends with the last thread's pass, and in a short cycle
// where one pass is a good part of the whole, that straggler decides.
class TeamTrial : public KernelTrial {
public:
    static constexpr std::size_t TRIAL_MIN_BYTES = std::size_t{64} << 20;
    static constexpr std::uint64_t TRIAL_CYCLE_NS = 50000000;
    static constexpr std::uint64_t TEAM_TRIAL_CYCLE_NS = 150000000;

    TeamTrial(Team& team, const TestRow& test, std::size_t bufferBytes, std::uint64_t cacheBytes);
    double rate(const PassKernel& kernel) override;

private:
    Team& members;
    const TestRow& test;
    TeamCycleRule rule;
};
