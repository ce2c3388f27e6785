// What a sweep measures with: a probe that readies one series (a test on a
// number of threads) for sizes up to the largest, then gives the median
// figure at each size. The real one drives a team of threads and the
// latency chase; tests give figures of their own.
#pragma once

#include <cstdint>
#include <string>

#include "console/cli/sweep_options.h"

struct SweepSeries {
    const TestRow* test = findTest("fill");
    int threads = 1;  // a count, never ALL_THREADS
};

enum class ProbeStart { Ready, NoMemory, NoThreads, NoKernel };

class SweepProbe {
public:
    virtual ~SweepProbe() = default;

    // The count "all" stands for.
    virtual int allThreads() = 0;

    virtual ProbeStart start(const SweepSeries& series, std::uint64_t largestBytes) = 0;

    // The median at `bytes` (of all threads together): bytes a second for a
    // bandwidth test, nanoseconds a load for latency. False when stopped.
    virtual bool measure(std::uint64_t bytes, double& value) = 0;

    virtual void finish() = 0;

    // The kernel of the series started last, as --kernel names it.
    virtual std::string kernel() = 0;
};

// Each thread's share of a size: whole pages, at least one.
std::uint64_t threadShare(std::uint64_t bytes, int threads);

// The time a point is given: short cycles, the median of several. Large
// sizes take longer to set up, so their cycles are shorter.
struct PointBudget {
    std::uint64_t cycleNs = 0;
    int cycles = 0;
};
PointBudget pointBudget(std::uint64_t bytes);
