/*
 * Runs one measuring cycle by handing runCycle an object whose steps are a kernel pass and a
 * reading of the tick, then turns the counts that come back into the worker's tally.
 */
#include "engine/measure_cycle.h"

#include "engine/cycle_core.h"

namespace {

// The dialog's clock is the 32-bit millisecond tick; differences wrap with it.
class WorkerSteps : public CycleSteps {
public:
    WorkerSteps(WorkerEnvironment& machine, Kernel k, void* d, const void* s, std::uint32_t n)
        : env(machine), kernel(k), dest(d), src(s), bytes(n), start(machine.tick()) {}

    void pass() override { env.runPass(kernel, dest, src, bytes); }
    std::uint64_t elapsed() override { return static_cast<std::uint32_t>(env.tick() - start); }

    WorkerEnvironment& env;
    Kernel kernel;
    void* dest;
    const void* src;
    std::uint32_t bytes;
    // Read as the object is built, so the cycle's time counts from before its first pass. From a
    // start of 0xFFFFFFF0 to a tick of 0x10, elapsed() gives 32.
    std::uint32_t start;
};

}  // namespace

CycleTally measureCycle(WorkerEnvironment& env, Kernel kernel, void* dest, const void* src,
                        std::uint32_t bufferBytes, int passBudget) {
    WorkerSteps steps(env, kernel, dest, src, bufferBytes);
    CycleRule rule;
    rule.limit = CYCLE_MS;
    rule.passBudget = passBudget;
    std::uint64_t batch = 1;
    const CycleRun run = runCycle(steps, rule, batch);

    CycleTally tally;
    tally.startTick = steps.start;
    tally.passesLeft = static_cast<std::int32_t>(run.passesLeft);
    // Widened before the product: 64 passes over 64 MiB are 2^32 bytes, already too many for 32
    // bits.
    tally.totalBytes = static_cast<std::uint64_t>(run.passes) * bufferBytes;
    // A cycle too fast for the tick still gets a finite figure.
    tally.elapsedMs = run.elapsed ? static_cast<std::uint32_t>(run.elapsed) : 1;
    return tally;
}
