// What a sweep measures with: a probe that readies one series (a test on a
// team of threads) for sizes up to the largest, then gives the median
// figure at each size, each thread's buffers being of that size. The real one drives a team of
// threads and the latency chase; tests give figures of their own.
#pragma once

#include <cstdint>
#include <string>

#include "console/cli/run_plan.h"
#include "engine/latency_chase.h"
#include "engine/statistics.h"

struct SweepSeries {
    const TestRow* test = findTest("fill");
    PlannedTeam team{{-1}};
    PageChoice pages = PageChoice::System;  // of its buffers, or the chase's
    ChaseOrder chase = ChaseOrder::Lines;   // of a latency series
    int threads() const { return team.size(); }
};

// NoRoom: the buffers would take more than the memory the system has
// available, or the address space; NoMemory: the system refused them;
// NoThreadMemory: no memory for the threads' stacks beside their buffers.
enum class PointOutcome {
    Measured,
    Stopped,
    NoRoom,
    NoMemory,
    NoThreads,
    NoThreadMemory,
    NoKernel
};

class SweepProbe {
public:
    virtual ~SweepProbe() = default;

    virtual void start(const SweepSeries& series, std::uint64_t largestBytes) = 0;

    // The median at `bytes` (of all threads together), with the range of
    // the cycles behind it: bytes a second for a bandwidth test,
    // nanoseconds a load for latency. Anything but Measured
    // ends the series there; the sizes before it stay measured.
    virtual PointOutcome measure(std::uint64_t bytes, Spread& figure) = 0;

    virtual void finish() = 0;

    // The kernel of the series started last, as --kernel names it.
    virtual std::string kernel() = 0;

    // The kernel the last point was measured with: an auto series may
    // change its kernel with the size.
    virtual std::string pointKernel() { return kernel(); }

    // What the buffers of the last point measured lie on; nothing known
    // where the probe cannot tell.
    virtual PagesObtained pages() { return {}; }
};

// The time a point is given: short cycles, the median of several. Large
// sizes take longer to set up, so their cycles are shorter.
struct PointBudget {
    std::uint64_t cycleNs = 0;
    int cycles = 0;
};
// `cycles` from --cycles; 0 for the size's own count.
PointBudget pointBudget(std::uint64_t bytes, int cycles = 0);
