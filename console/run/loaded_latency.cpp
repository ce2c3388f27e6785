/*
 * Measures how long a memory chase on one CPU takes while the team's other CPUs load memory, one
 * series for each test of the plan. The run is refused before any measuring if the team, the
 * memory or the chart file will not do. Each mix then goes through a runner that hands back its
 * unloaded baseline and its steps through callbacks, which fill the series and report it as it
 * grows. Series with at least one step feed the noise note and the chart, and the exit code is
 * settled last.
 */
#include "console/run/loaded_latency.h"

#include "console/cli/console_text.h"
#include "console/report/loaded_chart.h"
#include "console/report/loaded_report.h"
#include "console/report/svg_chart.h"
#include "console/report/sweep_chart_file.h"
#include "console/run/team_selection.h"
#include "console/sys/interrupt.h"
#include "console/sys/noise.h"

namespace {

// Done and Stopped give an empty text, as neither is a failure to report. The series must already
// have its mix and bytes set, since the text is built from them.
std::string outcomeText(LoadedOutcome outcome, const LoadedSeries& series) {
    const std::string head = std::string(series.mix->label) + ": ";
    switch (outcome) {
    case LoadedOutcome::NoMemory:
        return head + "the buffers of " + binarySize(series.bytes) + " cannot be had";
    case LoadedOutcome::NoCpu: return head + "a thread cannot be bound to its CPU";
    case LoadedOutcome::NoThread: return head + "the threads cannot be started";
    case LoadedOutcome::NoThreadMemory: return head + "there is no memory for the threads' stacks";
    case LoadedOutcome::Done:
    case LoadedOutcome::Stopped: break;
    }
    return "";
}

}  // namespace

int runLoadedLatency(const RunPlan& plan, LoadedTools& tools, ToolContext& context) {
    ConsoleOutput& output = context.output;
    const std::string prefix = context.programName + ": ";
    const PlannedTeam& team = plan.team();
    if (team.size() < 2) {
        output.err(prefix +
                   "--loaded-latency needs two CPUs at least: one chases, the others load");
        return EXIT_USAGE;
    }
    const int loadThreads = team.size() - 1;
    // Every mix is checked before the first one runs, so a mix too big for memory ends the run at
    // once and not after earlier mixes were measured.
    for (const TestRow* mix : plan.tests) {
        // The chase's one buffer is counted as a load thread's, which is never less.
        const std::string refusal = memoryRefusal(context, team.size(), mix->buffers, plan.bytes);
        if (!refusal.empty()) {
            output.err(prefix + refusal);
            return EXIT_NO_MEMORY;
        }
    }
    ChartFile chartFile;
    if (const int code = openChartOrExit(chartFile, plan.plotPath, output, prefix)) return code;

    const std::unique_ptr<LoadedReporter> reporter = makeLoadedReporter(plan.format, output);
    const double pauseNs = calibratePause(tools.pauses);
    // Without delays given, the run places its steps by each mix's peak.
    const std::vector<InjectionStep> steps = injectionSteps(tools.delays, pauseNs);
    RunHeader run{context.programName, plan.kernelName, plan.kernelName, "", {team.size()}};
    reporter->runStarts(run, context.facts, pauseNs);
    const NoiseWatch noise(context.machineLoad);

    LoadedPlan loaded;
    loaded.kernel = plan.kernel;
    loaded.cacheBytes = lastLevelCache(context.facts.caches).bytes;
    loaded.features = featuresOf(context);
    loaded.pauseNs = pauseNs;
    // The chase takes the team's last CPU: the first ones are where the
    // system's interrupts and other programs' pinned threads go first.
    loaded.chaseCpu = team.cpus.back();
    // The CPUs without the last one, which the chase has: a team on 0, 1, 2, 3 loads from 0, 1, 2
    // and chases on 3, matching loadThreads of 3.
    loaded.loadCpus.assign(team.cpus.begin(), team.cpus.end() - 1);
    loaded.chaseBytes = loaded.loadBytes = static_cast<std::size_t>(plan.bytes);
    loaded.steps = steps;
    // With cycles at 0 the plan's own default for rounds stays.
    if (plan.cycles > 0) loaded.rounds = plan.cycles;

    bool noMemory = false;
    std::vector<LoadedSeries> results;
    for (const TestRow* mix : plan.tests) {
        if (tools.stop.load() || output.failed(Stream::Out)) break;
        LoadedSeries series;
        series.mix = mix;
        series.kernel = plan.kernelName;
        series.loadThreads = loadThreads;
        series.chaseCpu = loaded.chaseCpu;
        series.bytes = plan.bytes;
        loaded.mix = mix;
        LoadedRun runner(tools.machine, tools.pauses, tools.chaser, tools.stop);
        const LoadedOutcome outcome = runner.run(
            loaded,
            [&](const LoadedBaseline& alone) {
                // The baseline and the kernel's name go into the series before seriesStarts reads
                // it; until then the series carries the name the plan asked for.
                series.alone = alone;
                if (alone.kernel) series.kernel = alone.kernel->name;
                series.kernelChosen = alone.chosenByTrial;
                reporter->seriesStarts(series);
                return !output.failed(Stream::Out);
            },
            [&](const LoadedStep& step) {
                series.steps.push_back(step);
                return reporter->step(series, step);
            });
        // A failed mix does not end the loop: the next one is still tried. The flag also stands
        // for a CPU that cannot be bound and threads that cannot start, which share one exit code.
        if (outcome != LoadedOutcome::Done && outcome != LoadedOutcome::Stopped) {
            output.err(prefix + outcomeText(outcome, series));
            noMemory = true;
        }
        // A series cut short by a stop or a failure is still summed up and charted with the steps
        // it got.
        if (!series.steps.empty()) {
            reporter->lines(loadedSummaryLines(series));
            results.push_back(series);
        }
    }

    // One note for the run: how far a typical step's chase rounds were
    // apart, and what else the machine was doing.
    std::vector<double> spreads;
    // The range relative to the median: rounds from 90 to 110 ns with a median of 100 give 0.2. A
    // median of 0 is left out, as it cannot be divided by.
    for (const LoadedSeries& series : results)
        for (const LoadedStep& step : series.steps)
            if (step.latencyNs.median > 0)
                spreads.push_back((step.latencyNs.high - step.latencyNs.low) /
                                  step.latencyNs.median);
    const std::string doubt =
        noise.note(spreads.empty() ? -1 : spreadOf(spreads).median, team.size());
    if (!doubt.empty()) output.err(doubt);

    bool chartFailed = false;
    if (!plan.plotPath.empty()) {
        const LoadedChart chart =
            loadedChart(results, context.facts, versionLine(context.programName));
        std::string error;
        const ChartStatus written = chartFile.write(loadedChartSvg(chart), error);
        // Any status but Done prints its error, but only Failed changes the exit code.
        if (written != ChartStatus::Done) output.err(prefix + error);
        chartFailed = written == ChartStatus::Failed;
    }
    // The order ranks the exit codes: output that could not be written comes before a failed
    // chart, then a stop, then a mix that could not run.
    if (output.failed()) {
        output.err(prefix + output.failure());
        return EXIT_WRITE_FAILED;
    }
    if (chartFailed) return EXIT_WRITE_FAILED;
    if (interruptRequested() || tools.stop.load()) return EXIT_SIGNAL_BASE + interruptSignal();
    return noMemory ? EXIT_NO_MEMORY : 0;
}

int loadedLatencyMain(const RunPlan& plan, ToolContext& context) {
    MemoryChaser chaser;
    // The chase and the load on the pages asked for, as a run's buffers.
    TeamMachine& machine = (context.teamMachine ? *context.teamMachine : systemTeamMachine())
                               .withPages(plan.pages.front());
    LoadedTools tools{machine, systemPauseClock(), chaser, stopToken(), {}};
    return runLoadedLatency(plan, tools, context);
}
