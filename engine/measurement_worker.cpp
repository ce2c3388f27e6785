#include "engine/measurement_worker.h"

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "engine/catalogue.h"
#include "engine/platform/platform.h"

std::atomic<int> runFlag{0};

namespace {

// The destination and source buffer of one selection.
class BufferPair {
public:
    explicit BufferPair(WorkerEnvironment& machine) : env(machine) {}
    ~BufferPair() { release(); }
    BufferPair(const BufferPair&) = delete;
    BufferPair& operator=(const BufferPair&) = delete;

    bool obtain(std::uint32_t bytes) {
        dest = env.obtain(bytes);
        src = dest ? env.obtain(bytes) : nullptr;
        if (src) return true;
        release();
        return false;
    }

    void release() {
        if (dest) env.release(dest);
        if (src) env.release(src);
        dest = src = nullptr;
    }

    void* dest = nullptr;
    void* src = nullptr;

private:
    WorkerEnvironment& env;
};

CycleTally measureCycle(WorkerEnvironment& env, Kernel kernel, const BufferPair& buffers,
                        std::uint32_t bufferBytes, int passBudget) {
    CycleTally tally;
    tally.startTick = env.tick();
    tally.passesLeft = passBudget;
    while (tally.passesLeft > 0) {
        env.runPass(kernel, buffers.dest, buffers.src, bufferBytes);
        tally.totalBytes += bufferBytes;
        if (env.tick() - tally.startTick > CYCLE_MS) break;
        --tally.passesLeft;
    }
    // A cycle too fast for the tick still gets a finite figure.
    const std::uint32_t elapsed = env.tick() - tally.startTick;
    tally.elapsedMs = elapsed ? elapsed : 1;
    return tally;
}

// After a failed allocation: looks at the selections about once a second and
// returns true when one changed, false when the worker is to end.
bool awaitNewSelection(BenchPanel& panel, WorkerEnvironment& env, const std::atomic<int>& flag,
                       int sizeAtAlloc, int testAtAlloc) {
    while (flag != 0) {
        env.sleep(1000);
        if (flag == 0) break;
        if (panel.testIndex() != testAtAlloc) {
            panel.setTestLabel(testLabelFor(panel.testText()));
            return true;
        }
        if (panel.sizeIndex() != sizeAtAlloc) return true;
    }
    return false;
}

std::mutex workerMutex;
std::condition_variable workerEnded;
int workersRunning = 0;

}  // namespace

namespace {

// Kilobytes per millisecond, in double precision like all tally arithmetic.
double throughput(const CycleTally& tally) {
    return static_cast<double>(tally.totalBytes) / (tally.elapsedMs * 1024.0);
}

}  // namespace

double gigabytesPerSecond(const CycleTally& tally) { return throughput(tally) / 1024; }

std::uint64_t bytesPerSecond(const CycleTally& tally) {
    return static_cast<std::uint64_t>(throughput(tally) * 1024 * 1000);
}

std::string composeResultLine(const CycleTally& tally, int cycleCount, LocaleSource& locale) {
    // Always a point as decimal mark, whatever the process locale says.
    char gb[64];
    const auto end =
        std::to_chars(gb, gb + sizeof gb, gigabytesPerSecond(tally), std::chars_format::fixed, 2)
            .ptr;

    return std::string(gb, end) + " GB / sec. (" +
           formatUInt64Grouped(bytesPerSecond(tally), 0, true, locale) +
           " Byte / sec. )  / measuring loop:" + std::to_string(cycleCount);
}

std::string noMemoryLine(int sizeIndex) {
    return std::string("Not enough memory for 2 x ") + sizeChoiceAt(sizeIndex).text;
}

void runMeasurementLoop(BenchPanel& panel, WorkerEnvironment& env, const std::atomic<int>& flag) {
    BufferPair buffers(env);
    for (;;) {
        // Allocation.
        const int sizeAtAlloc = panel.sizeIndex();
        int testInUse = panel.testIndex();
        buffers.release();
        env.sleep(0);
        const int megabytes = sizeChoiceAt(sizeAtAlloc).megabytes;
        const std::uint32_t bufferBytes = bufferBytesFor(megabytes);
        int cycleCount = 0;
        env.sleep(0);
        if (!buffers.obtain(bufferBytes)) {
            panel.buffersUnavailable(sizeAtAlloc);
            panel.setResultText(noMemoryLine(sizeAtAlloc));
            if (!awaitNewSelection(panel, env, flag, sizeAtAlloc, testInUse)) return;
            continue;
        }
        env.sleep(0);
        const int passBudget = passBudgetFor(megabytes);

        // Measuring cycles, until a selection changes.
        for (;;) {
            if (flag == 0) return;
            const CycleTally tally =
                measureCycle(env, testKindAt(testInUse).kernel, buffers, bufferBytes, passBudget);

            if (panel.testIndex() != testInUse) {
                panel.setTestLabel(testLabelFor(panel.testText()));
                break;
            }
            testInUse = panel.testIndex();
            if (panel.sizeIndex() != sizeAtAlloc) break;

            ++cycleCount;
            panel.cycleMeasured(tally, cycleCount);
            panel.setResultText(composeResultLine(tally, cycleCount));

            while (flag != 0 && panel.pauseChecked()) {
                panel.setResultText("Pause");
                env.sleep(1000);
            }
        }
    }
}

unsigned workerThreadProc(void* panel) {
    runMeasurementLoop(*static_cast<BenchPanel*>(panel), systemEnvironment(), runFlag);
    return WORKER_EXIT_CODE;
}

namespace {

struct WorkerStart {
    BenchPanel& panel;
    WorkerEnvironment& env;
};

// The thread started by startWorker: the worker, then word that it has ended.
unsigned startedWorker(void* start) {
    {
        const std::unique_ptr<WorkerStart> owned(static_cast<WorkerStart*>(start));
        runMeasurementLoop(owned->panel, owned->env, runFlag);
    }
    // Notified under the lock: once a waiter sees the count drop it may let
    // the process end, and this thread must no longer touch the condition.
    std::lock_guard<std::mutex> lock(workerMutex);
    --workersRunning;
    workerEnded.notify_all();
    return WORKER_EXIT_CODE;
}

}  // namespace

bool startWorker(BenchPanel& panel, WorkerEnvironment& env) {
    auto start = std::make_unique<WorkerStart>(WorkerStart{panel, env});
    runFlag = 1;
    {
        std::lock_guard<std::mutex> lock(workerMutex);
        ++workersRunning;
    }
    if (startDetachedThread(startedWorker, start.get())) {
        start.release();  // the thread owns it now
        return true;
    }
    std::lock_guard<std::mutex> lock(workerMutex);
    --workersRunning;
    return false;
}

void stopWorker() { runFlag = 0; }

bool waitForWorkerEnd(std::uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(workerMutex);
    return workerEnded.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [] { return workersRunning == 0; });
}
