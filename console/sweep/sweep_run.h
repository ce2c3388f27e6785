// A sweep, or one latency figure, from its arguments to its exit code: the
// series measured in turn at every size, a line or record a point, a table
// at the end and the chart file.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "console/run/console_run.h"
#include "console/cli/run_plan.h"
#include "console/sweep/sweep_probe.h"
#include "console/sweep/sweep_progress.h"

// The series of a run in order: each bandwidth test on each of the plan's
// teams, latency on one unbound thread once.
std::vector<SweepSeries> sweepSeries(const RunPlan& plan);

struct SweepTools {
    SweepProbe& probe;
    SweepProgress& progress;
    std::function<double()> seconds;  // a steady clock, for the time left
};

int runSweep(const RunPlan& plan, SweepTools& tools, ToolContext& context);

// A sweep or latency plan on the real machine.
int sweepMain(const RunPlan& plan, ToolContext& context);
