/*
 * Measures one test at one size on a team of threads and reports it, from the refusal before
 * anything is obtained to the notes after the summary. The refusal functions ask first whether the
 * buffers fit the address space, then whether they fit the memory that can still be had.
 * measureTeamSelection then starts the team, settles the kernel, runs cycles until the plan's
 * count, a stop or a failed output ends them, and sums up. Facts about the machine come from the
 * context where it supplies them and from the system otherwise, so a caller can replace them.
 */
#include "console/run/team_selection.h"

#include <algorithm>
#include <optional>
#include <set>

#include "console/run/checked_team_machine.h"
#include "console/sys/interrupt.h"
#include "console/sys/noise.h"
#include "console/sys/machine_facts.h"
#include "console/report/pages_text.h"
#include "console/report/records.h"
#include "console/run/team_lines.h"
#include "engine/address_fit.h"
#include "engine/buffer_size.h"
#include "engine/kernel_choice.h"
#include "engine/result_line.h"
#include "engine/team_runner.h"

namespace {

// Covers a start that failed after the refusal checks had passed. Ready gives an empty string, and
// a new TeamStart value needs its own case here or it would be reported as an empty reason.
std::string startFailureLine(TeamStart start, const Selection& selection) {
    const std::string team =
        std::to_string(selection.threads) + (selection.threads == 1 ? " thread" : " threads");
    switch (start) {
    case TeamStart::NoMemory:
        return buffersText(selection.test->buffers, selection.bytes) + " for each of " + team +
               " cannot be obtained";
    case TeamStart::NoCpu: return "a thread of " + team + " cannot be bound to its CPU";
    case TeamStart::NoThread: return "the " + team + " cannot be started";
    case TeamStart::NoThreadMemory:
        return "the " + team + " cannot be started: there is no memory for their stacks";
    case TeamStart::Ready: break;
    }
    return "";
}

// Works on a copy, so the caller's samples keep their order whatever statsOf does with them.
double median(std::vector<double> values) { return statsOf(std::move(values)).median; }

}  // namespace

// The result of readTopology is not looked at: when it fills in nothing, the caller gets the empty
// CPU list.
Topology topologyOf(const ToolContext& context) {
    if (context.topology) return *context.topology;
    Topology topology;
    readTopology(topology);
    return topology;
}

CpuFeatures featuresOf(const ToolContext& context) {
    return context.features ? *context.features : machineFeatures();
}

std::string memoryRefusal(const ToolContext& context, int threads, int buffers,
                          std::uint64_t bytes) {
    // Beyond the memory the system can give, the kernel would end this or
    // another program instead of the run being refused.
    const MemoryRoom room = context.availableMemory ? context.availableMemory() : MemoryRoom{};
    // With no known limit there is nothing to compare against, so the run goes ahead.
    if (room.bound == MemoryBound::Unknown) return "";
    // The address space arithmetic is reused with a single limit, the usable part of the room, so
    // the result also carries what would fit for the message.
    const AddressFit memory =
        fitBuffers(threads, buffers, bytes, {usableMemory(room.bytes)}, PAGE_BYTES);
    return memory.fits ? "" : memoryLine(threads, buffers, bytes, room, memory);
}

// At most one reason is given: the memory is asked about only once the address space has been
// found large enough.
std::string bufferRefusal(const ToolContext& context, int threads, int buffers,
                          std::uint64_t bytes) {
    const AddressFit fit = context.addressFit ? context.addressFit(threads, buffers, bytes)
                                              : fitInThisProcess(threads, buffers, bytes);
    return fit.fits ? memoryRefusal(context, threads, buffers, bytes)
                    : addressSpaceLine(threads, buffers, bytes, fit);
}

// Returns an empty vector after a refusal, a failed start or a failed check. A stop in mid-run is
// different: the cycles already shown are still summed up and returned. `selection` is a copy, so
// the caller sees the filled-in fields only through `ready`.
std::vector<double> measureTeamSelection(const RunPlan& plan, Selection selection,
                                         Reporter& reporter, ToolContext& context,
                                         RunTrouble& trouble,
                                         const std::function<void(const Selection&)>& ready,
                                         std::vector<double>* pacedPasses) {
    ConsoleOutput& output = context.output;
    const std::string prefix = context.programName + ": ";
    const std::vector<int>& cpus = plan.team().cpus;
    selection.threads = plan.team().size();
    selection.dialogs = false;
    selection.kernel = plan.kernelName;
    selection.buffers = selection.test->buffers;
    const TestRow& test = *selection.test;
    bool announced = false;
    // Lets each way out call it without keeping track: `ready` runs once, with whatever
    // `selection` holds at that moment. On an early failure the kernel is still the name from the
    // plan.
    auto announce = [&] {
        if (!announced) ready(selection);
        announced = true;
    };

    // Refused before anything is obtained, saying what would fit.
    const std::string refusal =
        bufferRefusal(context, selection.threads, test.buffers, selection.bytes);
    if (!refusal.empty()) {
        announce();
        output.err(prefix + refusal);
        trouble.noMemory = true;
        return {};
    }
    const PassKernel* kernel = plan.kernel;

    const PageChoice pages = plan.pages.front();
    TeamMachine& base =
        (context.teamMachine ? *context.teamMachine : systemTeamMachine()).withPages(pages);
    // Lives outside the team's block because the team uses it while running and the mismatch is
    // read from it after the team is gone.
    std::optional<CheckedTeamMachine> checked;
    TeamMachine& machine = context.checkResults ? checked.emplace(base, stopToken()) : base;
    std::vector<double> samples;
    NoiseWatch noise(context.machineLoad);  // started again at the first timed cycle
    std::vector<std::vector<double>> threadSamples(cpus.size());
    std::vector<double> lags;  // ms from the first thread's end to the last's, a cycle
    {
        Team team(machine, stopToken());
        machine.takePagesObtained();  // only this team's buffers are told
        const TeamStart start =
            team.start(TeamPlan{static_cast<std::size_t>(selection.bytes), test.buffers, cpus});
        if (start != TeamStart::Ready) {
            announce();
            if (!interruptRequested()) output.err(prefix + startFailureLine(start, selection));
            trouble.noMemory = true;
            return {};
        }
        selection.pages = machine.takePagesObtained();
        const std::string pagesNote = pagesShortfallNote(pages, selection.pages);
        if (!pagesNote.empty()) output.err(pagesNote);
        // Without a kernel in the plan, one is picked by trial on the team's own buffers. A stop
        // before the trial leaves `kernel` null, and the loop below then never runs.
        if (!kernel && !interruptRequested()) {
            kernel = chooseKernel(team, test, static_cast<std::size_t>(selection.bytes),
                                  lastLevelCache(context.facts.caches).bytes, featuresOf(context));
        }
        if (kernel) {
            selection.kernel = kernel->name;
            selection.instructions = instructionsOf(test, *kernel);
            // Asked of the plan, since the local `kernel` is set by now whether it was named or
            // chosen.
            selection.chosenByTrial = !plan.kernel;
            announce();
            const std::string note =
                cacheNote(selection.threads, selection.buffers, selection.bytes,
                          selection.sizeLabel(), context.facts);
            if (!note.empty()) output.err(note);
        }
        TeamCycleRule rule;
        rule.passBudget = passBudgetForBytes(selection.bytes);
        TeamCycleRule paced = rule;
        paced.paced = true;
        // Restarted here so that the load seen during the team's start and the kernel trial does
        // not count against the timed cycles.
        noise = NoiseWatch(context.machineLoad);
        // A note that standard error refused ends nothing: the figures go to
        // standard output, and the failure is in the exit code.
        for (int n = 1; kernel && !output.failed(Stream::Out); ++n) {
            TeamCycle cycle;
            // A cycle during which a stop arrived is dropped whole, even when it ran to its end.
            if (!team.runCycle(test, *kernel, rule, cycle) || interruptRequested()) break;
            TeamFigures figures;
            for (const ThreadRun& run : cycle.threads)
                figures.threadBytesPerSecond.push_back(threadBytesPerSecond(run));
            const CycleTally tally = tallyOf(cycle);
            const std::string line = cycleLine(selection, n, tally);
            // Samples are added only after the reporter has accepted the record, so the summary
            // and the returned figures cover just the cycles shown.
            if (!reporter.cycle({selection, n, tally, figures, line, cycle.elapsedNs})) break;
            samples.push_back(gigabytesPerSecond(tally));
            for (std::size_t t = 0; t < cycle.threads.size() && t < threadSamples.size(); ++t)
                threadSamples[t].push_back(figures.threadBytesPerSecond[t] / RESULT_LINE_GB);
            if (!cycle.threads.empty()) {
                const auto [first, last] = std::minmax_element(
                    cycle.threads.begin(), cycle.threads.end(),
                    [](const ThreadRun& a, const ThreadRun& b) { return a.endNs < b.endNs; });
                // Threads ending at 5,000,000 and 7,500,000 ns give a lag of 2.5 ms.
                lags.push_back(static_cast<double>(last->endNs - first->endNs) / 1e6);
            }
            // The paced cycle overwrites `cycle`, so it must come after everything taken from the
            // plain one. Its times go only to `pacedPasses` and stay out of the samples and the
            // summary.
            if (pacedPasses) {
                if (!team.runCycle(test, *kernel, paced, cycle) || interruptRequested()) break;
                for (std::uint64_t ns : cycle.passNs)
                    pacedPasses->push_back(static_cast<double>(ns) / 1e9);
            }
            // With plan.cycles at 0 there is no count to reach, and the loop runs until a stop or
            // a failure.
            if (plan.cycles > 0 && n >= plan.cycles) break;
        }
        team.finish();
    }
    announce();  // stopped before the kernel was known

    // A wrong result makes the speeds meaningless, so neither summary nor samples are given,
    // though the records of earlier cycles are already out.
    if (const auto mismatch = checked ? checked->takeMismatch() : std::nullopt) {
        trouble.checkFailed = true;
        output.err(prefix + checkFailureLine(selection, mismatch->offset));
        return {};
    }
    const CycleStats stats = statsOf(samples);
    std::vector<double> medians;
    for (const std::vector<double>& thread : threadSamples)
        if (!thread.empty()) medians.push_back(median(thread));
    reporter.summary(selection, stats, medians);
    const std::string doubt = noise.note(relativeRange(stats), selection.threads);
    if (!doubt.empty()) output.err(doubt);
    // Threads without samples were left out of `medians`, so equal counts mean that each median
    // lines up with the CPU at the same index. A single thread has no spread to speak of.
    if (medians.size() >= 2 && medians.size() == cpus.size()) {
        TeamSpread spread{medians,
                          cpus,
                          stats.median,
                          lags.empty() ? 0 : median(lags),
                          0,
                          othersSeen(noise.load(), selection.threads)};
        // A set of package and core pairs counts physical cores: 8 logical CPUs, two to a core,
        // give 4. An unknown topology gives 0.
        std::set<std::pair<int, int>> cores;
        for (const LogicalCpu& cpu : topologyOf(context).cpus)
            cores.insert({cpu.package, cpu.core});
        spread.cores = static_cast<int>(cores.size());
        for (const std::string& note : teamSpreadNotes(spread)) output.err(note);
    }
    return samples;
}
