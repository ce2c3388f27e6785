/*
 * Runs passes and reads the clock once per batch, so a stop request or the limit is noticed only
 * at a batch's end.
 */
#include "engine/cycle_core.h"

CycleRun runCycle(CycleSteps& steps, const CycleRule& rule, std::uint64_t& batch) {
    if (batch == 0 || rule.batchSpan == 0) batch = 1;
    CycleRun run;
    run.passesLeft = rule.passBudget;
    std::uint64_t sinceReading = 0;
    std::uint64_t lastReading = 0;
    while (run.passesLeft > 0) {
        steps.pass();
        ++run.passes;
        if (++sinceReading >= batch) {
            sinceReading = 0;
            const std::uint64_t now = steps.elapsed();
            if (steps.stopped()) {
                run.stopped = true;
                break;
            }
            if (now > rule.limit) break;
            // Doubling until a batch lasts the span keeps the overshoot past
            // the limit within about two spans.
            if (rule.batchSpan && now - lastReading < rule.batchSpan) batch *= 2;
            lastReading = now;
        }
        // Skipped by both breaks: ending on the third pass of a budget of 10 leaves passesLeft at
        // 8.
        --run.passesLeft;
    }
    run.elapsed = steps.elapsed();
    return run;
}
