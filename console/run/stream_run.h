// The runs that end in one table over several tests, all on the same team
// and kernel, beyond the caches: --stream (STREAM's Copy, Scale, Add and
// Triad, and its table beside our figures) and --mixes (the peak bandwidth
// of each mix of reads and writes). Each test is measured as a run of it
// alone would measure it, one after the other; Ctrl+C ends the test that
// runs and the table shows what was measured.
#pragma once

#include <cstdint>

#include "console/cli/run_plan.h"
#include "console/run/console_run.h"

// Each array summed over the threads is at least this, beyond the caches of
// machines whose virtual CPUs reach more cache than the system reports.
constexpr std::uint64_t TABLE_LEAST_ARRAY_BYTES = std::uint64_t{1} << 30;

// Each thread's buffer when none is given: the threads' buffers together at
// least four times the last-level cache, as STREAM's rules ask, and at
// least TABLE_LEAST_ARRAY_BYTES; a whole number of pages.
std::uint64_t tableBufferBytes(std::uint64_t lastLevelBytes, int threads);

// Runs a plan whose action is Stream or Mixes; the exit code.
int runTable(const RunPlan& plan, ToolContext& context);
