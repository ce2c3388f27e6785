// The sweep on the real machine: the kernel's name checked, a request to
// stop turned into the token of the team and the chase, the system's probe
// and the progress line; and the sweep's lines of --help.
#include <atomic>
#include <chrono>
#include <thread>

#include "console/cli/console_text.h"
#include "console/sys/interrupt.h"
#include "console/sweep/sweep_run.h"
#include "console/sweep/sweep_system_probe.h"

int sweepMain(const std::vector<std::string>& args, ToolContext& context) {
    const SweepParse parsed = parseSweepArguments(args);
    if (!parsed.ok) {
        context.output.err(context.programName + ": " + parsed.error);
        context.output.err(tryHelpLine(context.programName));
        return EXIT_USAGE;
    }
    const SweepOptions& options = parsed.options;
    if (options.kernel != "auto") {
        const PassKernel* kernel = nullptr;
        const KernelLookup found = findKernel(options.kernel, machineFeatures(), kernel);
        if (found != KernelLookup::Found) {
            std::string names;
            for (const PassKernel* offered : offeredKernels(machineFeatures()))
                names += std::string(names.empty() ? "" : ", ") + offered->name;
            context.output.err(context.programName + ": " +
                               (found == KernelLookup::Unknown ? "unknown kernel "
                                                               : "this processor lacks kernel ") +
                               quotedArgument(options.kernel) + " (" + names + " or auto)");
            context.output.err(tryHelpLine(context.programName));
            return EXIT_USAGE;
        }
    }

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
        SystemSweepProbe probe(systemTeamMachine(), stop, options.kernel, lastLevel);
        SweepProgress progress(stderrIsTerminal());
        const auto origin = std::chrono::steady_clock::now();
        SweepTools tools{
            probe, progress, [origin] {
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin)
                    .count();
            }};
        code = runSweep(options, tools, context);
    }
    over.store(true);
    watcher.join();
    return code;
}

std::vector<std::string> sweepUsageLines() {
    return {
        "",
        "Sweeps and latency:",
        "  --sweep [FROM:TO]     measure at sizes from FROM to TO, four a doubling",
        "                        (default 4K:1G); one line a size, then a table",
        "  --test LIST           in a sweep: fill, zero, copy, read, latency,",
        "                        comma separated",
        "  --test latency        ns per dependent load at --size (default 100M)",
        "  --threads LIST        in a sweep: thread counts or all, comma separated",
        "                        (1,all)",
        "  --kernel NAME         in a sweep: the kernel of the bandwidth tests (words)",
        "  --plot FILE.svg       write the sweep's chart to FILE.svg",
    };
}
