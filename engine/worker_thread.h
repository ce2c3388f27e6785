// The worker's thread: started once with a panel and a machine, counted while
// it runs, stopped through runFlag.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/bench_panel.h"
#include "engine/worker_environment.h"

constexpr unsigned WORKER_EXIT_CODE = 1245;

// Set to 1 by startWorker; the worker ends at its next check after it is 0.
extern std::atomic<int> runFlag;

// What a worker thread is started with. It counts as a running worker for
// waitForWorkerEnd from its construction to its destruction.
class WorkerStart {
public:
    WorkerStart(BenchPanel& panel, WorkerEnvironment& env);
    ~WorkerStart();
    WorkerStart(const WorkerStart&) = delete;
    WorkerStart& operator=(const WorkerStart&) = delete;

    BenchPanel& panel;
    WorkerEnvironment& env;
};

// Sets runFlag and starts the worker thread on `panel`; does not wait. The
// worker takes its time, memory and kernels from `env`, which must outlive it.
bool startWorker(BenchPanel& panel, WorkerEnvironment& env = systemEnvironment());

// The thread procedure: takes ownership of the WorkerStart it is given, runs
// the measurement loop until runFlag is 0, then returns WORKER_EXIT_CODE.
unsigned workerThreadProc(void* start);

// Asks a running worker to end (it finishes its cycle or its pause first).
void stopWorker();

// Waits up to timeoutMs for every started worker to have returned.
bool waitForWorkerEnd(std::uint32_t timeoutMs);
