/*
 * Translates sweep results and machine facts into the Chart that chartSvg draws. sweepChart goes
 * over the results twice: first to convert each into a series and collect the names for title and
 * subtitle, then to add the measured edges and find where main memory begins. Edges refer to their
 * series by position, so both passes must keep the order of the results. Each result's test
 * pointer is read without a check and must be set.
 */
#include "console/report/sweep_chart.h"

#include <algorithm>

namespace {

// Bandwidth in the chart is GB / sec. of the dialog's GB.
ChartSeries chartSeries(const SweepResult& result) {
    ChartSeries series;
    series.label = seriesLabel(result.series);
    const bool latency = result.series.test->measure == Measure::Latency;
    series.axis = latency ? ChartAxis::Latency : ChartAxis::Bandwidth;
    // Divides the value and both ends of its range alike, so the spread band stays in the unit of
    // its line. Latency passes through unchanged.
    const double unit = latency ? 1.0 : SWEEP_GB_BYTES;
    for (const SweepPoint& point : result.points)
        series.points.push_back(
            {point.bytes, point.value / unit, point.low / unit, point.high / unit});
    return series;
}

// Keeps the order of first appearance; empty names are dropped, so joined() leaves no stray comma
// for them.
void addOnce(std::vector<std::string>& names, const std::string& name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

// `last` replaces only the final separator: three names with " and " give "a, b and c". One name
// comes back alone, and none gives an empty text.
std::string joined(const std::vector<std::string>& names, const std::string& last) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? last : ", ";
        text += names[i];
    }
    return text;
}

// "measured: 1 thread fill 9.5 MiB".
std::string edgeLabel(const SweepSeries& series, std::uint64_t bytes) {
    const int threads = series.threads();
    return "measured: " + std::to_string(threads) + (threads == 1 ? " thread " : " threads ") +
           series.test->name + " " + binarySize(bytes);
}

}  // namespace

std::string chartFacts(const MachineFacts& facts, const std::vector<std::string>& kernels,
                       const std::string& versionText) {
    std::vector<std::string> parts;
    // The processor is the one part with a substitute text; an empty start or version is simply
    // left out.
    addOnce(parts, facts.processor.empty() ? "unknown processor" : facts.processor);
    if (!kernels.empty()) addOnce(parts, "kernel " + joined(kernels, ", "));
    addOnce(parts, facts.startUtc);
    addOnce(parts, versionText);
    return joined(parts, ", ");
}

std::vector<ChartCache> chartCaches(const std::vector<CacheLevel>& caches) {
    std::vector<ChartCache> marks;
    for (const CacheLevel& cache : caches) {
        if (cache.type == CacheType::Instruction || cache.bytes == 0) continue;
        // Levels 1 and 2 belong to a core on the machines this runs on; the last is shared.
        std::string label =
            "L" + std::to_string(cache.level) + (cache.type == CacheType::Data ? "d " : " ") +
            cacheSizeText(cache.bytes) + (cache.level >= 3 ? " shared" : " per core");
        marks.push_back({label, cache.bytes});
    }
    return marks;
}

Chart sweepChart(const std::vector<SweepResult>& results, const MachineFacts& facts,
                 const std::string& versionText) {
    Chart chart;
    std::vector<std::string> tests, kernels;
    for (const SweepResult& result : results) {
        chart.series.push_back(chartSeries(result));
        addOnce(tests, result.series.test->label);
        // The kernel of a latency result is not named in the subtitle.
        if (result.series.test->measure != Measure::Latency) addOnce(kernels, result.kernel);
    }
    chart.title =
        (tests.empty() ? std::string("Sweep") : joined(tests, " and ")) + " by buffer size";
    chart.subtitle = chartFacts(facts, kernels, versionText);
    chart.caches = chartCaches(facts.caches);
    // Added here and not in chartCaches, whose labels stay the same however the sizes were
    // obtained.
    if (facts.cachesGiven)
        for (ChartCache& cache : chart.caches) cache.label += " (by hand)";
    // `i` becomes ChartEdge::series. That holds because the first loop pushed exactly one series
    // per result; leaving one out there would give edges the wrong curve and colour.
    for (std::size_t i = 0; i < results.size(); ++i) {
        const std::vector<CurveEdge> edges = resultEdges(results[i]);
        // If this is 0 for every result, chart.memoryFrom stays 0 and the band starts at the
        // largest cache instead.
        const std::uint64_t memory = memoryEdge(results[i], edges, facts.caches);
        for (const CurveEdge& edge : edges)
            chart.edges.push_back(
                {i, edge.bytes, edgeLabel(results[i].series, edge.bytes), edge.bytes == memory});
        // Main memory starts where the last curve to leave its cache does:
        // a team that reaches more cache than one core is still drawn in it.
        chart.memoryFrom = std::max(chart.memoryFrom, memory);
    }
    return chart;
}
