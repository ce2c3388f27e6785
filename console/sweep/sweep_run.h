// A sweep, or one latency figure, from its arguments to its exit code: the
// series measured in turn at every size, a line or record a point, a table
// at the end and the chart file.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "console/run/console_run.h"
#include "console/cli/sweep_options.h"
#include "console/sweep/sweep_probe.h"
#include "console/sweep/sweep_progress.h"

// The series of a run in order: each bandwidth test on each thread count
// (the same count once), latency on one thread once.
std::vector<SweepSeries> sweepSeries(const SweepOptions& options, int allThreads);

struct SweepTools {
    SweepProbe& probe;
    SweepProgress& progress;
    std::function<double()> seconds;  // a steady clock, for the time left
};

int runSweep(const SweepOptions& options, SweepTools& tools, ToolContext& context);

// args without the program name; on the real machine.
int sweepMain(const std::vector<std::string>& args, ToolContext& context);
