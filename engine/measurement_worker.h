// The measurement loop: obtains two buffers of the selected size, runs the
// selected kernel over them in cycles of about a second, reports each cycle
// through a BenchPanel and starts over when a selection changes. Its thread
// and its result line have headers of their own, included here because
// they are the worker's interface too.
#pragma once

#include <atomic>

#include "engine/bench_panel.h"
#include "engine/result_line.h"
#include "engine/worker_environment.h"
#include "engine/worker_thread.h"

// Runs until `flag` is 0; releases its buffers before it returns.
void runMeasurementLoop(BenchPanel& panel, WorkerEnvironment& env, const std::atomic<int>& flag);
