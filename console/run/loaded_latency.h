// `--loaded-latency`: for each mix asked for, the chase on the team's last
// CPU and the load on the others, stepped through the injection delays; a
// heading, a row or record a step, a summary, and the chart file.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "console/cli/run_plan.h"
#include "console/run/console_run.h"
#include "engine/injection_delay.h"
#include "engine/loaded_run.h"

struct LoadedTools {
    TeamMachine& machine;
    PauseClock& pauses;
    Chaser& chaser;
    const std::atomic<bool>& stop;
    // The delays in ns after each line; the default list when empty.
    std::vector<double> delays;
};

int runLoadedLatency(const RunPlan& plan, LoadedTools& tools, ToolContext& context);

// The same on the real machine: its clock, pauses, pages and Ctrl+C.
int loadedLatencyMain(const RunPlan& plan, ToolContext& context);
