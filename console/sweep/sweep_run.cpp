#include "console/sweep/sweep_run.h"

#include <algorithm>

#include "console/cli/console_text.h"
#include "console/sys/interrupt.h"
#include "console/report/records.h"
#include "console/report/sweep_chart.h"
#include "console/report/sweep_report.h"
#include "console/sweep/sweep_sizes.h"
#include "console/report/sweep_chart_file.h"

namespace {

struct Trouble {
    bool noMemory = false;
    bool chartFailed = false;
};

std::string startFailure(const SweepSeries& series, ProbeStart start, std::uint64_t bytes) {
    const std::string head = seriesLabel(series) + ": ";
    switch (start) {
    case ProbeStart::NoMemory:
        return head + "the buffers for " + binarySize(bytes) + " cannot be obtained";
    case ProbeStart::NoThreads: return head + "the threads cannot be started or bound";
    default: return head + "the kernel is not available";
    }
}

// The points a series measures: every size, and for a team only the sizes
// its threads' whole-page shares make distinct.
std::vector<std::uint64_t> seriesSizes(const std::vector<std::uint64_t>& sizes,
                                       const SweepSeries& series) {
    std::vector<std::uint64_t> out;
    for (std::uint64_t bytes : sizes) {
        const std::uint64_t total =
            threadShare(bytes, series.threads) * static_cast<std::uint64_t>(series.threads);
        if (out.empty() || out.back() < total) out.push_back(total);
    }
    return out;
}

double budgetSeconds(std::uint64_t bytes) {
    const PointBudget budget = pointBudget(bytes);
    return static_cast<double>(budget.cycleNs) * budget.cycles / 1e9;
}

}  // namespace

std::vector<SweepSeries> sweepSeries(const SweepOptions& options, int allThreads) {
    std::vector<SweepSeries> out;
    for (const TestRow* test : options.tests) {
        std::vector<int> counts{1};
        if (test->measure != Measure::Latency) {
            counts.clear();
            for (int count : options.threads)
                counts.push_back(count == ALL_THREADS ? std::max(allThreads, 1) : count);
        }
        for (int count : counts) {
            const SweepSeries series{test, count};
            const bool seen = std::any_of(out.begin(), out.end(), [&](const SweepSeries& s) {
                return s.test == series.test && s.threads == series.threads;
            });
            if (!seen) out.push_back(series);
        }
    }
    return out;
}

int runSweep(const SweepOptions& options, SweepTools& tools, ToolContext& context) {
    ConsoleOutput& output = context.output;
    const std::string& program = context.programName;
    Trouble trouble;
    ChartFile chartFile;
    std::string error;
    if (!options.plotPath.empty() && !chartFile.open(options.plotPath, error)) {
        output.err(program + ": " + error);
        return EXIT_WRITE_FAILED;
    }
    const std::vector<std::uint64_t> sizes = options.sweep
                                                 ? sweepSizes(options.from, options.to)
                                                 : std::vector<std::uint64_t>{options.bytes};
    const std::vector<SweepSeries> plan = sweepSeries(options, tools.probe.allThreads());

    auto report = [&](const std::string& line) {
        tools.progress.clear();
        if (options.format == OutputFormat::Text)
            output.out(line);
        else
            output.err(line);
    };
    if (options.format == OutputFormat::Csv) output.out(csvPointHeader());
    if (options.format == OutputFormat::Json)
        output.out(jsonRunRecord(program, options.kernel, context.facts));

    double planned = 0;
    int total = 0;
    for (const SweepSeries& series : plan)
        for (std::uint64_t bytes : seriesSizes(sizes, series)) {
            planned += budgetSeconds(bytes);
            ++total;
        }
    const double begun = tools.seconds();
    double budgetDone = 0;
    int done = 0;
    auto goOn = [&] { return !interruptRequested() && !output.failed(); };

    std::vector<SweepResult> results;
    for (const SweepSeries& series : plan) {
        if (!goOn()) break;
        const std::vector<std::uint64_t> points = seriesSizes(sizes, series);
        const ProbeStart start = tools.probe.start(series, points.back());
        if (start != ProbeStart::Ready) {
            tools.probe.finish();
            trouble.noMemory = true;
            tools.progress.clear();
            output.err(program + ": " + startFailure(series, start, points.back()));
            for (std::uint64_t bytes : points) planned -= budgetSeconds(bytes);
            total -= static_cast<int>(points.size());
            continue;
        }
        results.push_back(SweepResult{series, tools.probe.kernel(), {}});
        SweepResult& result = results.back();
        for (std::uint64_t bytes : points) {
            if (!goOn()) break;
            const double rate = done ? (tools.seconds() - begun) / budgetDone : 1.0;
            tools.progress.show(progressText(done + 1, total, (planned - budgetDone) * rate));
            SweepPoint point{bytes, 0};
            if (!tools.probe.measure(bytes, point.value)) break;
            result.points.push_back(point);
            ++done;
            budgetDone += budgetSeconds(bytes);
            tools.progress.clear();
            if (options.format == OutputFormat::Json)
                output.out(jsonPointRecord(result, point));
            else if (options.format == OutputFormat::Csv)
                output.out(csvPointRecord(result, point));
            else if (options.sweep)
                output.out(pointLine(series, point));
        }
        tools.probe.finish();
    }
    tools.progress.clear();

    if (options.sweep) {
        for (const std::string& line : sweepTableLines(results)) report(line);
    } else if (options.format == OutputFormat::Text && !results.empty() &&
               !results.front().points.empty()) {
        output.out(latencyLine(results.front().points.front()));
    }
    if (!options.plotPath.empty()) {
        const Chart chart = sweepChart(results, context.facts, versionLine(program));
        if (!chartFile.write(options.plotPath, chartSvg(chart), error)) {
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
