// The latency figure of one buffer size: rounds of a pointer chase through
// the buffer's lines, each round timed on the machine's clock and as long as
// the budget says; the median round gives the nanoseconds per load.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/latency_chase.h"
#include "engine/statistics.h"
#include "engine/team_machine.h"

struct LatencyBudget {
    std::uint64_t roundNs = 150000000;
    int rounds = 3;
    std::uint64_t chunkSteps = 1u << 14;  // loads between two readings of the clock
};

// A buffer for chases of every size up to `capacity`, obtained once.
class LatencyProbe {
public:
    LatencyProbe(TeamMachine& machine, const std::atomic<bool>& stop);
    ~LatencyProbe();
    LatencyProbe(const LatencyProbe&) = delete;
    LatencyProbe& operator=(const LatencyProbe&) = delete;

    // False when the memory cannot be had.
    bool reserve(std::size_t capacity);

    // Nanoseconds per load over the first `bytes` of the buffer, chased in
    // `order`: the median round and the range of all the rounds; false when
    // the stop token ended it or `bytes` is beyond the buffer.
    bool measure(std::size_t bytes, const LatencyBudget& budget, Spread& ns,
                 ChaseOrder order = ChaseOrder::Lines);

private:
    bool round(const void*& at, const LatencyBudget& budget, double& ns);

    TeamMachine& machine;
    const std::atomic<bool>& stop;
    void* buffer = nullptr;
    std::size_t bufferBytes = 0;
};
