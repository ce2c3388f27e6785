// The logical CPUs this process may run on, as cores, hardware threads,
// packages and memory nodes, and binding a thread to one CPU. One source
// file per system; the caches are cache_info.h's.
#pragma once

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
    int nodes = 1;
};

// False when the system does not say; `topology` is then left as it was.
bool readTopology(Topology& topology);

// Binds the calling thread to one logical CPU.
bool bindCurrentThread(int cpu);

// The logical CPU the calling thread runs on now, -1 when unknown.
int currentCpu();
