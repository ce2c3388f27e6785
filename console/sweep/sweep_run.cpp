/*
 * Runs the series of a sweep or a latency measurement one after another through the probe and
 * turns the outcome into an exit code. sweepSeries lays out the series; runSweep starts the probe
 * on each, measures the sizes in order, and passes every measured point to the reporter at once. A
 * series that fails ends early, but the next is still tried. The collected results then feed the
 * tables, the noise note and the chart. The progress line shares the terminal with the other
 * output, so it is cleared before anything else is written.
 */
#include "console/sweep/sweep_run.h"

#include <algorithm>

#include "console/cli/console_text.h"
#include "console/run/team_lines.h"
#include "console/sys/interrupt.h"
#include "console/sys/noise.h"
#include "console/report/pages_text.h"
#include "console/report/records.h"
#include "console/report/reporter.h"
#include "console/report/svg_chart.h"
#include "console/report/sweep_chart.h"
#include "console/report/sweep_report.h"
#include "console/sweep/sweep_sizes.h"
#include "console/report/sweep_chart_file.h"

namespace {

// Remembers failures that do not end the run, for the exit code chosen at the very end.
struct Trouble {
    bool noMemory = false;
    bool chartFailed = false;
};

// Why a series ended before its last size.
std::string seriesEnd(const SweepSeries& series, PointOutcome outcome, std::uint64_t bytes) {
    // The label comes first because several series may run, and the message must say which one
    // ended.
    const std::string head = seriesLabel(series) + ": ";
    const int threads = series.threads();
    const std::string whose =
        threads == 1 ? "one thread" : "each of " + std::to_string(threads) + " threads";
    const std::string buffers = buffersText(series.test->buffers, bytes) + " for " + whose;
    switch (outcome) {
    case PointOutcome::NoRoom:
        return head + buffers + (series.test->buffers == 1 ? " does" : " do") +
               " not fit in the memory the system can give or the address space; the sizes "
               "before it are measured";
    case PointOutcome::NoMemory:
        return head + buffers + " cannot be had; the sizes before it are measured";
    case PointOutcome::NoThreads: return head + "the threads cannot be started or bound";
    case PointOutcome::NoThreadMemory:
        return head + "there is no memory for the stacks of " +
               (threads == 1 ? "its thread" : "its " + std::to_string(threads) + " threads") +
               " beside " + buffersText(series.test->buffers, bytes) +
               " each; the sizes before it are measured";
    case PointOutcome::NoKernel: return head + "no kernel could be measured";
    case PointOutcome::Measured:
    case PointOutcome::Stopped: break;
    }
    return "";
}

// The time a point is meant to take, not what it will take. With `cycles` at 0, a 64K point has 5
// cycles of 100 ms, so 0.5 s; from 256 MiB up it has 3, so 0.3 s.
double budgetSeconds(std::uint64_t bytes, int cycles) {
    const PointBudget budget = pointBudget(bytes, cycles);
    return static_cast<double>(budget.cycleNs) * budget.cycles / 1e9;
}

}  // namespace

// The order here is the order of measuring and of the results. A latency test ignores the plan's
// teams and keeps the single thread on CPU -1, that is, unbound.
std::vector<SweepSeries> sweepSeries(const RunPlan& plan) {
    std::vector<SweepSeries> out;
    for (const TestRow* test : plan.tests) {
        std::vector<PlannedTeam> teams{PlannedTeam{{-1}}};
        if (test->measure != Measure::Latency) teams = plan.teams;
        for (const PlannedTeam& team : teams)
            for (PageChoice pages : plan.pages) {
                // Teams are compared by their number of threads, not their CPUs: of two teams of
                // equal size the first stands for both. This also drops a page choice given twice.
                const bool seen = std::any_of(out.begin(), out.end(), [&](const SweepSeries& s) {
                    return s.test == test && s.threads() == team.size() && s.pages == pages;
                });
                if (seen) continue;
                out.push_back(SweepSeries{test, team, pages});
                // On 4 KiB pages the random chase's figure is mostly the TLB's
                // misses; the page-group chase beside it tells the two apart.
                if (plan.action == PlanAction::Latency && pages == PageChoice::Small)
                    out.push_back(SweepSeries{test, team, pages, ChaseOrder::PageGroups});
            }
    }
    return out;
}

int runSweep(const RunPlan& plan, SweepTools& tools, ToolContext& context) {
    ConsoleOutput& output = context.output;
    const std::string& program = context.programName;
    Trouble trouble;
    ChartFile chartFile;
    // The chart file is opened before any measuring, so a path that cannot be written fails at
    // once and not after a long sweep.
    if (const int code = openChartOrExit(chartFile, plan.plotPath, output, program + ": "))
        return code;
    const bool sweep = plan.action == PlanAction::Sweep;
    // Latency alone: --cycles figures at its one size, and their spread.
    const int cycles = sweep ? plan.cycles : 0;
    // For latency the cycle count becomes a number of points: --cycles 3 at 64K gives three sizes
    // of 64K, each measured with the default budget, and 0 still gives one. That is why `cycles`
    // above is 0 outside a sweep.
    const std::vector<std::uint64_t> sizes =
        sweep ? sweepSizes(plan.sweepFrom, plan.sweepTo)
              : std::vector<std::uint64_t>(static_cast<std::size_t>(std::max(plan.cycles, 1)),
                                           plan.bytes);
    const std::vector<SweepSeries> allSeries = sweepSeries(plan);
    const std::unique_ptr<Reporter> reporter = makeReporter(plan.format, output);
    // Latency alone is one thread's chase; otherwise the kernel and counts asked for.
    RunHeader run{program, "chase", "chase", "", {1}};
    run.pages = plan.pages;
    // The header starts out fitting latency, with one thread and the chase. A sweep replaces the
    // counts, and the plan must have a team, since the largest count is dereferenced further down.
    if (plan.action != PlanAction::Latency) {
        run.kernel = run.kernelAsked = plan.kernelName;
        run.threadCounts.clear();
        for (const PlannedTeam& team : plan.teams) run.threadCounts.push_back(team.size());
    }
    reporter->sweepStarts(run, context.facts);
    const NoiseWatch noise(context.machineLoad);

    double planned = 0;
    int total = 0;
    for (std::size_t n = 0; n < allSeries.size(); ++n)
        for (std::uint64_t bytes : sizes) {
            planned += budgetSeconds(bytes, cycles);
            ++total;
        }
    const double begun = tools.seconds();
    double budgetDone = 0;
    int done = 0;
    // Standard error refusing a note does not end the figures.
    auto goOn = [&] { return !interruptRequested() && !output.failed(Stream::Out); };

    std::vector<SweepResult> results;
    for (const SweepSeries& series : allSeries) {
        if (!goOn()) break;
        // The probe is told the last size as the largest it will be asked for, so `sizes` must not
        // be empty and must end with its largest.
        tools.probe.start(series, sizes.back());
        results.push_back(SweepResult{series, "", {}});
        // The reference stays valid because `results` grows only at the start of the next series.
        SweepResult& result = results.back();
        std::size_t measured = 0;
        for (std::uint64_t bytes : sizes) {
            if (!goOn()) break;
            // Scales the remaining budget by how the time so far compared with its own. If 5 s of
            // budget took 7 s, the rate is 1.4, and 15 s still planned show as 21 s. Before the
            // first point budgetDone is 0, so the rate is taken as 1.
            const double rate = done ? (tools.seconds() - begun) / budgetDone : 1.0;
            tools.progress.show(progressText(done + 1, total, (planned - budgetDone) * rate));
            Spread figure;
            const PointOutcome outcome = tools.probe.measure(bytes, figure);
            // Pages and kernel are read right after the measurement, as the probe tells only of
            // its latest point and both may change with the size.
            SweepPoint point{bytes, figure.median, figure.low, figure.high, tools.probe.pages()};
            point.kernel = tools.probe.pointKernel();
            if (outcome != PointOutcome::Measured) {
                tools.progress.clear();
                // A stop is no failure and gets no message. Any other outcome sets the flag,
                // threads that cannot start and a missing kernel included, so they share the exit
                // code for memory.
                if (outcome != PointOutcome::Stopped) {
                    trouble.noMemory = true;
                    output.err(program + ": " + seriesEnd(series, outcome, bytes));
                }
                break;
            }
            // Said at the first point only, so a series gives this note no more than once.
            if (result.points.empty()) {
                const std::string pagesNote =
                    pagesShortfallNote(series.pages, point.pages, seriesLabel(series));
                if (!pagesNote.empty()) output.err(pagesNote);
            }
            result.points.push_back(point);
            result.kernel = tools.probe.kernel();
            ++measured;
            ++done;
            budgetDone += budgetSeconds(bytes, cycles);
            tools.progress.clear();
            reporter->point(result, point, !sweep);
        }
        // The sizes left out are no longer in the time still to come.
        for (std::size_t n = measured; n < sizes.size(); ++n) {
            // If a series of 20 sizes ends after 12, a total of 146 becomes 138. `done` counts
            // measured points only, so the two still meet at the end.
            planned -= budgetSeconds(sizes[n], cycles);
            --total;
        }
        // A series without a single point still gets a kernel name for the results.
        if (result.kernel.empty()) result.kernel = tools.probe.kernel();
        tools.probe.finish();
    }
    tools.progress.clear();

    if (sweep) {
        reporter->lines(sweepTableLines(results));
        reporter->lines(edgeLines(results, context.facts.caches));
    }
    // One note for the whole run: how far a typical point's cycles were apart
    // (the median of the points' spreads: a few outliers among hundreds of
    // short cycles say little), and the machine's load.
    std::vector<double> spreads;
    // A point from 9 to 11 around a median of 10 adds 0.2. Points with a value of 0 are passed
    // over, as they would divide by zero.
    for (const SweepResult& result : results)
        for (const SweepPoint& point : result.points)
            if (point.value > 0) spreads.push_back((point.high - point.low) / point.value);
    const double typical = spreads.empty() ? -1 : spreadOf(spreads).median;
    const int most = *std::max_element(run.threadCounts.begin(), run.threadCounts.end());
    const std::string doubt = noise.note(typical, most);
    if (!sweep) {
        // Repeated figures are summed up only where there are at least two, since one point has no
        // spread between figures.
        std::vector<std::string> summaries;
        for (const SweepResult& result : results)
            if (result.points.size() > 1)
                summaries.push_back(latencySummaryLine(result.series, result.points));
        const std::string tlb = tlbCostLine(results);
        if (!tlb.empty()) summaries.push_back(tlb);
        reporter->lines(summaries);
    }
    if (!doubt.empty()) output.err(doubt);
    // Stopped before its first figure: said as a run says it.
    if (!sweep && interruptRequested() && (results.empty() || results.front().points.empty()))
        reporter->lines(
            {"Summary: Latency on " + binarySize(plan.bytes) + ", no figure completed"});
    // Also reached after a stop, so the chart is attempted with the points measured until then.
    // Every status but Done is reported, while only Failed changes the exit code.
    if (!plan.plotPath.empty()) {
        const Chart chart = sweepChart(results, context.facts, versionLine(program));
        std::string error;
        const ChartStatus written = chartFile.write(chartSvg(chart), error);
        if (written != ChartStatus::Done) output.err(program + ": " + error);
        // A stop that cut the chart short is the stop's exit code.
        if (written == ChartStatus::Failed) trouble.chartFailed = true;
    }

    // The order of these returns ranks the exit codes: a failed output first, then a failed chart,
    // then a stop, then a series that ended early.
    if (output.failed()) {
        output.err(program + ": " + output.failure());
        return EXIT_WRITE_FAILED;
    }
    if (trouble.chartFailed) return EXIT_WRITE_FAILED;
    if (interruptRequested()) return EXIT_SIGNAL_BASE + interruptSignal();
    return trouble.noMemory ? EXIT_NO_MEMORY : 0;
}
