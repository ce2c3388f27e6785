#include "engine/measurement_worker.h"

#include "engine/catalogue.h"
#include "engine/measure_cycle.h"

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

}  // namespace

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
            const CycleTally tally = measureCycle(env, testKindAt(testInUse).kernel, buffers.dest,
                                                  buffers.src, bufferBytes, passBudget);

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
