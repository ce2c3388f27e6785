#include "console/sweep/sweep_run.h"

#include <algorithm>

#include "console/cli/console_text.h"
#include "console/run/team_lines.h"
#include "console/sys/interrupt.h"
#include "console/report/records.h"
#include "console/report/reporter.h"
#include "console/report/sweep_chart.h"
#include "console/report/sweep_report.h"
#include "console/sweep/sweep_sizes.h"
#include "console/report/sweep_chart_file.h"

namespace {

struct Trouble {
    bool noMemory = false;
    bool chartFailed = false;
};

// Why a series ended before its last size.
std::string seriesEnd(const SweepSeries& series, PointOutcome outcome, std::uint64_t bytes) {
    const std::string head = seriesLabel(series) + ": ";
    const int threads = series.threads();
    const std::string whose =
        threads == 1 ? "one thread" : "each of " + std::to_string(threads) + " threads";
    switch (outcome) {
    case PointOutcome::NoMemory:
        return head + buffersText(series.test->buffers, bytes) + " for " + whose +
               " cannot be had; the sizes before it are measured";
    case PointOutcome::NoRoom:
        return head + buffersText(series.test->buffers, bytes) + " for " + whose +
               (series.test->buffers == 1 ? " does" : " do") +
               " not fit in the address space; the sizes before it are measured";
    case PointOutcome::NoThreads: return head + "the threads cannot be started or bound";
    case PointOutcome::NoKernel: return head + "no kernel could be measured";
    case PointOutcome::Measured:
    case PointOutcome::Stopped: break;
    }
    return "";
}

double budgetSeconds(std::uint64_t bytes, int cycles) {
    const PointBudget budget = pointBudget(bytes, cycles);
    return static_cast<double>(budget.cycleNs) * budget.cycles / 1e9;
}

}  // namespace

std::vector<SweepSeries> sweepSeries(const RunPlan& plan) {
    std::vector<SweepSeries> out;
    for (const TestRow* test : plan.tests) {
        std::vector<PlannedTeam> teams{PlannedTeam{{-1}}};
        if (test->measure != Measure::Latency) teams = plan.teams;
        for (const PlannedTeam& team : teams) {
            const bool seen = std::any_of(out.begin(), out.end(), [&](const SweepSeries& s) {
                return s.test == test && s.threads() == team.size();
            });
            if (!seen) out.push_back(SweepSeries{test, team});
        }
    }
    return out;
}

int runSweep(const RunPlan& plan, SweepTools& tools, ToolContext& context) {
    ConsoleOutput& output = context.output;
    const std::string& program = context.programName;
    Trouble trouble;
    ChartFile chartFile;
    std::string error;
    if (!plan.plotPath.empty() && !chartFile.open(plan.plotPath, error)) {
        output.err(program + ": " + error);
        return EXIT_WRITE_FAILED;
    }
    const bool sweep = plan.action == PlanAction::Sweep;
    // Latency alone: --cycles figures at its one size, and their spread.
    const int cycles = sweep ? plan.cycles : 0;
    const std::vector<std::uint64_t> sizes =
        sweep ? sweepSizes(plan.sweepFrom, plan.sweepTo)
              : std::vector<std::uint64_t>(static_cast<std::size_t>(std::max(plan.cycles, 1)),
                                           plan.bytes);
    const std::vector<SweepSeries> allSeries = sweepSeries(plan);
    const std::unique_ptr<Reporter> reporter = makeReporter(plan.format, output);
    // Latency alone is one thread's chase; otherwise the kernel and counts asked for.
    RunHeader run{program, "chase", "chase", "", {1}};
    if (plan.action != PlanAction::Latency) {
        run.kernel = run.kernelAsked = plan.kernelName;
        run.threadCounts.clear();
        for (const PlannedTeam& team : plan.teams) run.threadCounts.push_back(team.size());
    }
    reporter->sweepStarts(run, context.facts);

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
    auto goOn = [&] { return !interruptRequested() && !output.failed(); };

    std::vector<SweepResult> results;
    for (const SweepSeries& series : allSeries) {
        if (!goOn()) break;
        tools.probe.start(series, sizes.back());
        results.push_back(SweepResult{series, "", {}});
        SweepResult& result = results.back();
        std::size_t measured = 0;
        for (std::uint64_t bytes : sizes) {
            if (!goOn()) break;
            const double rate = done ? (tools.seconds() - begun) / budgetDone : 1.0;
            tools.progress.show(progressText(done + 1, total, (planned - budgetDone) * rate));
            SweepPoint point{bytes, 0};
            const PointOutcome outcome = tools.probe.measure(bytes, point.value);
            if (outcome != PointOutcome::Measured) {
                tools.progress.clear();
                if (outcome != PointOutcome::Stopped) {
                    trouble.noMemory = true;
                    output.err(program + ": " + seriesEnd(series, outcome, bytes));
                }
                break;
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
            planned -= budgetSeconds(sizes[n], cycles);
            --total;
        }
        if (result.kernel.empty()) result.kernel = tools.probe.kernel();
        tools.probe.finish();
    }
    tools.progress.clear();

    if (sweep) reporter->lines(sweepTableLines(results));
    if (!sweep && !results.empty() && results.front().points.size() > 1)
        reporter->lines({latencySummaryLine(results.front().points)});
    if (!plan.plotPath.empty()) {
        const Chart chart = sweepChart(results, context.facts, versionLine(program));
        if (!chartFile.write(plan.plotPath, chartSvg(chart), error)) {
            output.err(program + ": " + error);
            trouble.chartFailed = true;
        }
    }

    if (output.failed()) {
        output.err(program + ": " + output.failure());
        return EXIT_WRITE_FAILED;
    }
    if (trouble.chartFailed) return EXIT_WRITE_FAILED;
    if (interruptRequested()) return EXIT_SIGNAL_BASE + interruptSignal();
    return trouble.noMemory ? EXIT_NO_MEMORY : 0;
}
