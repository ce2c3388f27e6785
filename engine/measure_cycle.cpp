#include "engine/measure_cycle.h"

CycleTally measureCycle(WorkerEnvironment& env, Kernel kernel, void* dest, const void* src,
                        std::uint32_t bufferBytes, int passBudget) {
    CycleTally tally;
    tally.startTick = env.tick();
    tally.passesLeft = passBudget;
    while (tally.passesLeft > 0) {
        env.runPass(kernel, dest, src, bufferBytes);
        tally.totalBytes += bufferBytes;
        if (env.tick() - tally.startTick > CYCLE_MS) break;
        --tally.passesLeft;
    }
    // A cycle too fast for the tick still gets a finite figure.
    const std::uint32_t elapsed = env.tick() - tally.startTick;
    tally.elapsedMs = elapsed ? elapsed : 1;
    return tally;
}
