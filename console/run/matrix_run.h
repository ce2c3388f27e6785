// `--matrix`: for every pair of a node's CPUs and a node's memory, the
// latency of one thread chasing pointers on the first through a buffer on
// the second, and the read bandwidth of the first's threads on buffers on
// the second. A line or record a pair as it is done, then the tables;
// Ctrl+C ends the pair that runs and the tables show what was measured.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "console/cli/run_plan.h"
#include "console/report/matrix_report.h"
#include "console/run/console_run.h"
#include "engine/loaded_run.h"
#include "engine/platform/memory_nodes.h"

struct MatrixTools {
    TeamMachine& machine;
    MemoryNodes& nodes;
    Chaser& chaser;
    const std::atomic<bool>& stop;
    std::uint64_t settleNs = 50000000;  // the chase runs this long before its rounds
    std::uint64_t roundNs = 150000000;
};

// The rows and columns: every node the system lists, each row's CPUs those
// of `topology` on it (all the node lists when the topology names none);
// a node without such CPUs is a column only. Nodes the system does not
// list are the topology's own, or one node of any CPU.
NodeMatrix matrixShape(const std::vector<MemoryNode>& nodes, const Topology& topology);

int runMatrix(const RunPlan& plan, MatrixTools& tools, ToolContext& context);

// The same on the real machine: its nodes, clock, pages and Ctrl+C.
int matrixMain(const RunPlan& plan, ToolContext& context);
