// The logical CPUs this process may run on, as cores, hardware threads,
// packages and memory nodes, the machine's cache sizes, and binding a
// thread to one CPU. One source file per system.
#pragma once

#include <cstdint>
#include <vector>

struct LogicalCpu {
    int id = 0;    // the system's number, as binding takes it
    int core = 0;  // numbered across the machine
    int package = 0;
    int node = 0;          // memory node
    int threadInCore = 0;  // 0 for a core's first hardware thread
};

struct Topology {
    std::vector<LogicalCpu> cpus;  // only those the process may run on
    std::uint64_t l1dBytes = 0;    // per cache, 0 when unknown
    std::uint64_t l2Bytes = 0;
    std::uint64_t l3Bytes = 0;
    int nodes = 1;
};

// False when the system does not say; `topology` is then left as it was.
bool readTopology(Topology& topology);

// Binds the calling thread to one logical CPU.
bool bindCurrentThread(int cpu);

// The logical CPU the calling thread runs on now, -1 when unknown.
int currentCpu();
