// The measurement loop: obtains two buffers of the selected size, runs the
// selected kernel over them in cycles of about a second, reports each cycle
// through a BenchPanel and starts over when a selection changes.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/bench_panel.h"
#include "engine/cycle_tally.h"
#include "engine/grouped_number.h"
#include "engine/worker_environment.h"

constexpr unsigned WORKER_EXIT_CODE = 1245;

// Set to 1 by startWorker; the worker ends at its next check after it is 0.
extern std::atomic<int> runFlag;

// A cycle's figures: binary gigabytes per second (bytes per millisecond over
// 2^20), and bytes per second truncated to a whole number.
double gigabytesPerSecond(const CycleTally& tally);
std::uint64_t bytesPerSecond(const CycleTally& tally);

// "10.00 GB / sec. (10,485,760,000 Byte / sec. )  / measuring loop:1"
std::string composeResultLine(const CycleTally& tally, int cycleCount,
                              LocaleSource& locale = userLocale());

// What the result line says when the two buffers cannot be obtained.
std::string noMemoryLine(int sizeIndex);

// Runs until `flag` is 0; releases its buffers before it returns.
void runMeasurementLoop(BenchPanel& panel, WorkerEnvironment& env, const std::atomic<int>& flag);

// Sets runFlag and starts the worker thread on `panel`; does not wait. The
// worker takes its time, memory and kernels from `env`, which must outlive it.
bool startWorker(BenchPanel& panel, WorkerEnvironment& env = systemEnvironment());

// The thread procedure: the loop on the system environment, then WORKER_EXIT_CODE.
unsigned workerThreadProc(void* panel);

// Asks a running worker to end (it finishes its cycle or its pause first).
void stopWorker();

// Waits up to timeoutMs for every started worker to have returned.
bool waitForWorkerEnd(std::uint32_t timeoutMs);
