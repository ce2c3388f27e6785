// A harness of the benchmark's own for its reference loops: threads bound
// to the given CPUs, each with two page buffers it touched first, started
// together by a spinning barrier and run for a fixed time, the clock read
// after every pass. Independent of the engine's team runner on purpose.
#pragma once

#include <cstddef>
#include <vector>

#include "bench/reference_loops.h"

class ReferenceTeam {
public:
    ReferenceTeam(const std::vector<int>& cpus, std::size_t bytes);
    ~ReferenceTeam();
    ReferenceTeam(const ReferenceTeam&) = delete;
    ReferenceTeam& operator=(const ReferenceTeam&) = delete;

    bool ready() const { return held; }
    // Bytes written per second by all threads together.
    double rate(const ReferenceLoop& loop, bool copy, double seconds);

private:
    std::vector<int> cpus;
    std::size_t bytes;
    std::vector<void*> dests, srcs;
    bool held = false;
};
