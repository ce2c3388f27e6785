/*
 * Times a pointer chase over the front of one reusable buffer. The buffer has to be reserved
 * first; each measurement then links the requested size afresh, walks it untimed and runs the
 * timed rounds, each going on from where the last one stopped. Only a complete set of rounds
 * writes a result.
 */
#include "engine/latency_probe.h"

#include <algorithm>
#include <vector>

#include "engine/latency_chase.h"

namespace {

// Where the chase ends is kept, so the loads cannot be left out.
std::atomic<std::uintptr_t> chaseSink{0};

// Enough to touch every line of a cache-sized buffer once before timing;
// larger buffers miss the cache whatever came before.
constexpr std::uint64_t WARM_STEPS_MAX = 1u << 20;

}  // namespace

LatencyProbe::LatencyProbe(TeamMachine& onMachine, const std::atomic<bool>& stopToken)
    : machine(onMachine), stop(stopToken) {}

LatencyProbe::~LatencyProbe() {
    if (buffer) machine.release(buffer, bufferBytes);
}

bool LatencyProbe::reserve(std::size_t capacity) {
    if (buffer && bufferBytes >= capacity) return true;
    // The old buffer goes back first, so the two are never held together. If the new one cannot be
    // had, none is left and measure fails until a later reserve succeeds.
    if (buffer) machine.release(buffer, bufferBytes);
    buffer = machine.obtain(capacity);
    bufferBytes = buffer ? capacity : 0;
    return buffer != nullptr;
}

bool LatencyProbe::round(const void*& at, const LatencyBudget& budget, double& ns) {
    const std::uint64_t begin = machine.nowNs();
    std::uint64_t steps = 0;
    std::uint64_t now = begin;
    // The `steps == 0` test makes even a zero-length round do one chunk; chunkSteps must be above
    // zero for the loop to end.
    while (now - begin < budget.roundNs || steps == 0) {
        if (stop.load(std::memory_order_relaxed)) return false;
        at = followChase(at, budget.chunkSteps);
        steps += budget.chunkSteps;
        now = machine.nowNs();
    }
    ns = nanosecondsPerLoad(static_cast<double>(now - begin), steps);
    return true;
}

bool LatencyProbe::measure(std::size_t bytes, const LatencyBudget& budget, Spread& ns,
                           ChaseOrder order) {
    if (!buffer || bytes > bufferBytes || budget.rounds < 1) return false;
    const void* at = linkChase(buffer, bytes, 0x5eed0000u + bytes, order);
    if (!at) return false;
    const std::uint64_t lines = bytes / CHASE_LINE_BYTES;
    // 4 MiB is 65536 lines, walked once in full; 256 MiB has 4194304 and stops after 1048576
    // steps.
    at = followChase(at, std::min(lines, WARM_STEPS_MAX));
    std::vector<double> figures(static_cast<std::size_t>(budget.rounds));
    for (double& figure : figures)
        if (!round(at, budget, figure)) return false;
    chaseSink.store(reinterpret_cast<std::uintptr_t>(at), std::memory_order_relaxed);
    ns = spreadOf(figures);
    return true;
}
