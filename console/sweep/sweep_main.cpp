// The sweep on the real machine: a request to stop turned into the token of
// the team and the chase, the system's probe and the progress line.
#include <atomic>
#include <chrono>
#include <thread>

#include "console/sweep/sweep_run.h"
#include "console/sweep/sweep_system_probe.h"
#include "console/sys/interrupt.h"
#include "engine/platform/pages.h"

int sweepMain(const RunPlan& plan, ToolContext& context) {
    // The team and the chase watch a token of their own; this thread turns
    // a request to stop into it.
    std::atomic<bool> stop{false};
    std::atomic<bool> over{false};
    std::thread watcher([&] {
        while (!over.load()) {
            if (interruptRequested()) stop.store(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    int code = 0;
    {
        const std::uint64_t lastLevel = lastLevelCache(context.facts.caches).bytes;
        SystemSweepProbe probe(systemTeamMachine(), stop, plan.kernel, lastLevel,
                               availableMemoryBytes,
                               plan.action == PlanAction::Sweep ? plan.cycles : 0);
        SweepProgress progress(stderrIsTerminal());
        const auto origin = std::chrono::steady_clock::now();
        SweepTools tools{
            probe, progress, [origin] {
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin)
                    .count();
            }};
        code = runSweep(plan, tools, context);
    }
    over.store(true);
    watcher.join();
    return code;
}
