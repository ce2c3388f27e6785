#include "engine/worker_thread.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "engine/measurement_worker.h"
#include "engine/platform/platform.h"

std::atomic<int> runFlag{0};

namespace {

std::mutex workerMutex;
std::condition_variable workerEnded;
int workersRunning = 0;

}  // namespace

WorkerStart::WorkerStart(BenchPanel& forPanel, WorkerEnvironment& machine)
    : panel(forPanel), env(machine) {
    std::lock_guard<std::mutex> lock(workerMutex);
    ++workersRunning;
}

WorkerStart::~WorkerStart() {
    // Notified under the lock: once a waiter sees the count drop it may let
    // the process end, and this thread must no longer touch the condition.
    std::lock_guard<std::mutex> lock(workerMutex);
    --workersRunning;
    workerEnded.notify_all();
}

unsigned workerThreadProc(void* start) {
    {
        const std::unique_ptr<WorkerStart> owned(static_cast<WorkerStart*>(start));
        runMeasurementLoop(owned->panel, owned->env, runFlag);
    }
    return WORKER_EXIT_CODE;
}

bool startWorker(BenchPanel& panel, WorkerEnvironment& env) {
    auto start = std::make_unique<WorkerStart>(panel, env);
    runFlag = 1;
    if (!startDetachedThread(workerThreadProc, start.get())) return false;
    start.release();  // the thread owns it now
    return true;
}

void stopWorker() { runFlag = 0; }

bool waitForWorkerEnd(std::uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(workerMutex);
    return workerEnded.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [] { return workersRunning == 0; });
}
