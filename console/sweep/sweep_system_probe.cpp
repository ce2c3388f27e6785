#include "console/sweep/sweep_system_probe.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/address_fit.h"
#include "engine/buffer_size.h"
#include "engine/kernel_choice.h"
#include "engine/team_placement.h"

namespace {

// No budget of passes: the cycle's time ends it.
constexpr std::int64_t UNBOUNDED_PASSES = std::int64_t{1} << 40;

}  // namespace

std::uint64_t threadShare(std::uint64_t bytes, int threads) {
    const std::uint64_t share = bytes / static_cast<std::uint64_t>(std::max(threads, 1));
    return std::max(PAGE_BYTES, share / PAGE_BYTES * PAGE_BYTES);
}

PointBudget pointBudget(std::uint64_t bytes) {
    // A median of five rides out a neighbour's burst on a shared machine.
    if (bytes >= (std::uint64_t{256} << 20)) return {100000000, 3};
    return {100000000, 5};
}

SystemSweepProbe::SystemSweepProbe(TeamMachine& onMachine, const std::atomic<bool>& stopToken,
                                   std::string kernel, std::uint64_t lastLevelBytes)
    : kernelName(std::move(kernel)),
      cacheBytes(lastLevelBytes),
      team(onMachine, stopToken),
      latency(onMachine, stopToken) {
    if (!readTopology(topology) || topology.cpus.empty()) topology.cpus = {LogicalCpu{}};
}

int SystemSweepProbe::allThreads() { return allThreadsCount(topology); }

ProbeStart SystemSweepProbe::start(const SweepSeries& series, std::uint64_t largestBytes) {
    current = series;
    // A 32-bit process cannot even name a block beyond its address space.
    if (largestBytes > SIZE_MAX / 2) return ProbeStart::NoMemory;
    if (series.test->measure == Measure::Latency)
        return latency.reserve(static_cast<std::size_t>(largestBytes)) ? ProbeStart::Ready
                                                                       : ProbeStart::NoMemory;

    if (kernelName != "auto" &&
        findKernel(kernelName, machineFeatures(), passKernel) != KernelLookup::Found)
        return ProbeStart::NoKernel;
    const std::uint64_t share = threadShare(largestBytes, series.threads);
    if (!fitInThisProcess(series.threads, series.test->buffers, share).fits)
        return ProbeStart::NoMemory;
    switch (team.start(TeamPlan{static_cast<std::size_t>(share), series.test->buffers,
                                placeTeam(topology, series.threads)})) {
    case TeamStart::Ready: break;
    case TeamStart::NoMemory: return ProbeStart::NoMemory;
    default: return ProbeStart::NoThreads;
    }
    teamStarted = true;
    if (kernelName == "auto") {
        TeamTrial trial(team, *series.test, static_cast<std::size_t>(share), cacheBytes);
        passKernel = chooseFastest(offeredKernels(machineFeatures()), trial);
        if (!passKernel) return ProbeStart::NoKernel;
    }
    return ProbeStart::Ready;
}

bool SystemSweepProbe::measure(std::uint64_t bytes, double& value) {
    const PointBudget budget = pointBudget(bytes);
    if (current.test->measure == Measure::Latency) {
        LatencyBudget rounds;
        rounds.roundNs = budget.cycleNs;
        rounds.rounds = budget.cycles;
        return latency.measure(static_cast<std::size_t>(bytes), rounds, value);
    }
    if (!teamStarted || !passKernel) return false;
    TeamCycleRule rule;
    rule.cycleNs = budget.cycleNs;
    rule.passBudget = UNBOUNDED_PASSES;
    rule.bytes = static_cast<std::size_t>(threadShare(bytes, current.threads));
    std::vector<double> rates;
    for (int i = 0; i < budget.cycles; ++i) {
        TeamCycle cycle;
        if (!team.runCycle(*current.test, *passKernel, rule, cycle)) return false;
        rates.push_back(teamBytesPerSecond(cycle));
    }
    value = medianOf(rates.data(), static_cast<int>(rates.size()));
    return true;
}

void SystemSweepProbe::finish() {
    if (teamStarted) team.finish();
    teamStarted = false;
}

std::string SystemSweepProbe::kernel() {
    if (current.test->measure == Measure::Latency) return "chase";
    return passKernel ? passKernel->name : kernelName;
}
