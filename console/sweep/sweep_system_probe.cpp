#include "console/sweep/sweep_system_probe.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/address_fit.h"
#include "engine/buffer_size.h"
#include "engine/kernel_choice.h"

namespace {

// No budget of passes: the cycle's time ends it.
constexpr std::int64_t UNBOUNDED_PASSES = std::int64_t{1} << 40;

// Buffers are obtained this many times the size that needs them, so a
// doubling sweep restarts its team every few points, not at each.
constexpr std::uint64_t GROWTH = 8;

}  // namespace

// A given count changes the number of cycles, not their length: 1 MiB takes 5 x 0.1 s by default,
// 256 MiB takes 3 x 0.1 s, and a count of 7 takes 0.7 s at either.
PointBudget pointBudget(std::uint64_t bytes, int cycles) {
    // A median of five rides out a neighbour's burst on a shared machine.
    PointBudget budget{100000000, bytes >= (std::uint64_t{256} << 20) ? 3 : 5};
    if (cycles > 0) budget.cycles = cycles;
    return budget;
}

SystemSweepProbe::SystemSweepProbe(TeamMachine& onMachine, const std::atomic<bool>& stopToken_,
                                   const PassKernel* kernel, std::uint64_t lastLevelBytes,
                                   std::uint64_t (*available)(), int cycles)
    : base(onMachine),
      stopToken(stopToken_),
      asked(kernel),
      pointCycles(cycles),
      cacheBytes(lastLevelBytes),
      availableBytes(available),
      machine(&onMachine) {
    team.emplace(onMachine, stopToken_);
    latency.emplace(onMachine, stopToken_);
}

PointOutcome SystemSweepProbe::room(std::uint64_t bytes) const {
    // A 32-bit process cannot even name a block beyond its address space.
    if (bytes > SIZE_MAX / 2) return PointOutcome::NoRoom;
    const std::uint64_t buffers = static_cast<std::uint64_t>(current.threads()) *
                                  static_cast<std::uint64_t>(current.test->buffers);
    const std::uint64_t free = availableBytes ? availableBytes() : 0;
    // Dividing avoids an overflow that multiplying could bring. Four threads with two buffers each
    // make 8, so 16 GiB usable allows 2 GiB a buffer. A figure of 0 means unknown and skips this
    // test.
    if (free && bytes > usableMemory(free) / buffers) return PointOutcome::NoRoom;
    if (current.test->measure == Measure::Latency) return PointOutcome::Measured;
    return fitInThisProcess(current.threads(), current.test->buffers, bytes).fits
               ? PointOutcome::Measured
               : PointOutcome::NoRoom;
}

void SystemSweepProbe::start(const SweepSeries& series, std::uint64_t largestBytes) {
    finish();
    TeamMachine& paged = base.withPages(series.pages);
    if (&paged != machine) {
        machine = &paged;
        held = {};
        latency.emplace(paged, stopToken);
        team.emplace(paged, stopToken);
    }
    current = series;
    largest = largestBytes;
    kernelNames.clear();
    passKernel = asked;
}

PointOutcome SystemSweepProbe::obtain(std::uint64_t bytes) {
    if (current.test->measure == Measure::Latency)
        return latency->reserve(static_cast<std::size_t>(bytes)) ? PointOutcome::Measured
                                                                 : PointOutcome::NoMemory;
    team->finish();
    switch (team->start(
        TeamPlan{static_cast<std::size_t>(bytes), current.test->buffers, current.team.cpus})) {
    case TeamStart::Ready: return PointOutcome::Measured;
    case TeamStart::NoMemory: return PointOutcome::NoMemory;
    case TeamStart::NoThreadMemory: return PointOutcome::NoThreadMemory;
    case TeamStart::NoCpu:
    case TeamStart::NoThread: break;
    }
    return PointOutcome::NoThreads;
}

PointOutcome SystemSweepProbe::grow(std::uint64_t bytes) {
    if (bytes <= capacity) return PointOutcome::Measured;
    std::uint64_t want =
        std::min(largest, std::max(bytes, bytes * GROWTH / PAGE_BYTES * PAGE_BYTES));
    // The buffers held now are given back first: the larger ones may need
    // their room.
    team->finish();
    capacity = 0;
    machine->takePagesObtained();  // the next obtain's alone are told
    if (room(want) != PointOutcome::Measured) want = bytes;
    const PointOutcome roomFor = room(want);
    if (roomFor != PointOutcome::Measured) return roomFor;
    PointOutcome outcome = obtain(want);
    // Room ahead that the system will not give is no reason to miss this size.
    if (outcome == PointOutcome::NoMemory && want > bytes) outcome = obtain(want = bytes);
    if (outcome != PointOutcome::Measured) return outcome;
    // The chase may keep the buffer it had: what it lies on stays known.
    const PagesObtained got = machine->takePagesObtained();
    if (got.bytes) held = got;
    capacity = want;
    if (current.test->measure == Measure::Latency) return PointOutcome::Measured;
    triedBytes = 0;
    return prepare();
}

PointOutcome SystemSweepProbe::prepare() {
    // The buffers are obtained sizes ahead: the part beyond the sizes
    // measured so far would otherwise be written by the test first in a
    // timed cycle of a later point. One pass over all of it here takes
    // whatever a first write costs (a fault, the system backing a page
    // anew) out of the figures.
    const PassKernel* kernel = asked ? asked : offeredKernels(machineFeatures()).front();
    TeamCycleRule once;
    once.cycleNs = 0;
    once.passBudget = 1;
    TeamCycle cycle;
    if (team->runCycle(*current.test, *kernel, once, cycle)) return PointOutcome::Measured;
    return stopToken.load() ? PointOutcome::Stopped : PointOutcome::NoThreads;
}

CachePlace SystemSweepProbe::place(std::uint64_t bytes) const {
    return cachePlace(bytes, current.test->buffers, current.threads(), cacheBytes);
}

PointOutcome SystemSweepProbe::choose(std::uint64_t bytes) {
    // Chosen as a run of the point's size chooses: a trial on the buffers'
    // whole capacity, eight times larger, would judge the kernels beyond the
    // cache for points that still fit in it. Points that lie elsewhere
    // against the cache than the size tried get a trial of their own.
    if (!asked && (!triedBytes || place(bytes) != place(triedBytes))) {
        passKernel = chooseKernel(*team, *current.test, static_cast<std::size_t>(bytes), cacheBytes,
                                  machineFeatures());
        // A trial cut short by a stop is no verdict on the kernels.
        if (stopToken.load()) return PointOutcome::Stopped;
        if (!passKernel) return PointOutcome::NoKernel;
        triedBytes = bytes;
    }
    if (kernelNames.empty() || kernelNames.back() != passKernel->name)
        kernelNames.push_back(passKernel->name);
    return PointOutcome::Measured;
}

PointOutcome SystemSweepProbe::measure(std::uint64_t bytes, Spread& figure) {
    const PointOutcome ready = grow(bytes);
    if (ready != PointOutcome::Measured) return ready;
    const PointBudget budget = pointBudget(bytes, pointCycles);
    if (current.test->measure == Measure::Latency) {
        LatencyBudget rounds;
        rounds.roundNs = budget.cycleNs;
        rounds.rounds = budget.cycles;
        return latency->measure(static_cast<std::size_t>(bytes), rounds, figure, current.chase)
                   ? PointOutcome::Measured
                   : PointOutcome::Stopped;
    }
    const PointOutcome chosen = choose(bytes);
    if (chosen != PointOutcome::Measured) return chosen;
    TeamCycleRule rule;
    rule.cycleNs = budget.cycleNs;
    rule.passBudget = UNBOUNDED_PASSES;
    rule.bytes = static_cast<std::size_t>(bytes);
    std::vector<double> rates;
    for (int i = 0; i < budget.cycles; ++i) {
        TeamCycle cycle;
        if (!team->runCycle(*current.test, *passKernel, rule, cycle)) return PointOutcome::Stopped;
        rates.push_back(teamBytesPerSecond(cycle));
    }
    figure = spreadOf(rates);
    return PointOutcome::Measured;
}

void SystemSweepProbe::finish() {
    team->finish();
    capacity = 0;
}

std::string SystemSweepProbe::pointKernel() {
    if (current.test->measure == Measure::Latency || kernelNames.empty()) return kernel();
    return kernelNames.back();
}

std::string SystemSweepProbe::kernel() {
    if (current.test->measure == Measure::Latency) return "chase";
    if (kernelNames.empty()) return asked ? asked->name : "auto";
    std::string names;
    for (const std::string& name : kernelNames) names += (names.empty() ? "" : ", ") + name;
    return names;
}
