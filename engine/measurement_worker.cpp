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

    // False when either block cannot be had, or `flag` went to 0 meanwhile.
    bool obtain(std::uint32_t bytes, const std::atomic<int>& flag) {
        dest = env.obtainUnlessStopped(bytes, flag);
        src = dest ? env.obtainUnlessStopped(bytes, flag) : nullptr;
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
        if (panel.testIndex() != testAtAlloc) return true;
        if (panel.sizeIndex() != sizeAtAlloc) return true;
    }
    return false;
}

}  // namespace

void runMeasurementLoop(BenchPanel& panel, WorkerEnvironment& env, const std::atomic<int>& flag) {
    BufferPair buffers(env);
    // The row the label names; every front end starts with the default's.
    const TestKind* labelled = &testKindAt(DEFAULT_TEST_INDEX);
    for (;;) {
        // Allocation. The test is read once here, and both the kernel and the
        // label come from that one reading: a list that changes between two
        // readings could otherwise have one test measured under another's
        // name. Index -1 runs the fill kernel, so the label names that row.
        const int sizeAtAlloc = panel.sizeIndex();
        const int testInUse = panel.testIndex();
        const TestKind& kind = testKindAt(testInUse);
        if (&kind != labelled) {
            panel.setTestLabel(testLabelFor(kind.text));
            labelled = &kind;
        }
        buffers.release();
        env.sleep(0);
        const int megabytes = sizeChoiceAt(sizeAtAlloc).megabytes;
        const std::uint32_t bufferBytes = bufferBytesFor(megabytes);
        int cycleCount = 0;
        env.sleep(0);
        if (!buffers.obtain(bufferBytes, flag)) {
            if (flag == 0) return;  // a stop, not a shortage
            panel.buffersUnavailable(sizeAtAlloc);
            panel.setResultText(noMemoryLine(sizeAtAlloc));
            if (!awaitNewSelection(panel, env, flag, sizeAtAlloc, testInUse)) return;
            continue;
        }
        env.sleep(0);
        const int passBudget = passBudgetFor(megabytes);

        // Measuring cycles, until a selection changes. A change drops the
        // cycle; the next allocation reads the lists afresh.
        for (;;) {
            if (flag == 0) return;
            const CycleTally tally =
                measureCycle(env, kind.kernel, buffers.dest, buffers.src, bufferBytes, passBudget);

            if (panel.testIndex() != testInUse) break;
            if (panel.sizeIndex() != sizeAtAlloc) break;

            ++cycleCount;
            panel.cycleMeasured(tally, cycleCount);
            panel.setResultText(composeResultLine(tally, cycleCount));

            // A stop ends the wait too: the 3 s shutdown must not sit out a checked Pause.
            while (flag != 0 && panel.pauseChecked()) {
                panel.setResultText("Pause");
                env.sleep(1000);
            }
        }
    }
}
