// What one cycle of a team measured: each thread's passes and end, and the
// whole: the bytes of all threads over the time from the common start to
// the last thread's end. GB here are 10^9 bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/cycle_tally.h"

struct ThreadRun {
    int cpu = -1;  // where it ran, -1 when not bound
    std::int64_t passes = 0;
    std::uint64_t bytes = 0;  // as the test counts them
    std::uint64_t endNs = 0;  // its last reading of the clock, from the common start
};

struct TeamCycle {
    std::uint64_t startNs = 0;    // the common start, on the machine's clock
    std::uint64_t elapsedNs = 0;  // to the last thread's end; at least 1
    std::uint64_t totalBytes = 0;
    std::vector<ThreadRun> threads;
    // Paced only: each pass over every thread's buffers, from its release
    // to the last thread's arrival.
    std::vector<std::uint64_t> passNs;
};

inline double bytesPerSecond(std::uint64_t bytes, std::uint64_t ns) {
    return ns ? static_cast<double>(bytes) * 1e9 / static_cast<double>(ns) : 0.0;
}

inline double teamBytesPerSecond(const TeamCycle& cycle) {
    return bytesPerSecond(cycle.totalBytes, cycle.elapsedNs);
}

inline double threadBytesPerSecond(const ThreadRun& run) {
    return bytesPerSecond(run.bytes, run.endNs);
}

// Adds up the threads' runs into the whole.
inline void totalTeamCycle(TeamCycle& cycle) {
    cycle.totalBytes = 0;
    cycle.elapsedNs = 1;
    for (const ThreadRun& run : cycle.threads) {
        cycle.totalBytes += run.bytes;
        if (run.endNs > cycle.elapsedNs) cycle.elapsedNs = run.endNs;
    }
}

// The whole as the dialog's result line reads a cycle: bytes over
// milliseconds, rounded, at least one.
inline CycleTally tallyOf(const TeamCycle& cycle) {
    CycleTally tally;
    tally.totalBytes = cycle.totalBytes;
    const std::uint64_t ms = (cycle.elapsedNs + 500000) / 1000000;
    tally.elapsedMs = ms ? static_cast<std::uint32_t>(ms) : 1;
    return tally;
}
