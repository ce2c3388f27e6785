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
#include "console/run/matrix_shape.h"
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

int runMatrix(const RunPlan& plan, MatrixTools& tools, ToolContext& context);

// The same on the real machine: its nodes, clock, pages and Ctrl+C.
int matrixMain(const RunPlan& plan, ToolContext& context);
