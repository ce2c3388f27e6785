/*
 * Turns a sweep's measured points into text: a line a point, JSON and CSV records, a closing
 * table, and a comparison of where the curves step with the caches the system reports. Nothing is
 * kept between calls; the functions build their text from the results handed to them. Whether a
 * series measures latency decides how a point's value, low and high are read: as nanoseconds a
 * load, or as bytes a second, shown divided by SWEEP_GB_BYTES. For the comparison, resultEdges
 * finds a curve's steps, memoryEdge picks the one to main memory, teamEdges settles on one a
 * thread count, and disagreementLine and edgeLines word the outcome.
 */
#include "console/report/sweep_report.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>

#include "console/report/json_record.h"
#include "console/report/pages_text.h"
#include "console/report/records.h"
#include "console/report/svg_chart.h"
#include "engine/curve_edges.h"
#include "engine/statistics.h"

namespace {

bool isLatency(const SweepSeries& series) { return series.test->measure == Measure::Latency; }

// The chase order counts for a latency series alone, so a bandwidth series is never in page
// groups, whatever its chase field holds.
bool inPageGroups(const SweepSeries& series) {
    return isLatency(series) && series.chase == ChaseOrder::PageGroups;
}

// How the lines and records name a latency series' chase.
const char* chaseName(const SweepSeries& series) {
    return inPageGroups(series) ? "page-groups" : "lines";
}

// A step this steep is one to main memory wherever it is.
constexpr double MEMORY_STEP = 3;

// The text holds at most 47 characters; snprintf cuts a longer number there rather than overrun
// the buffer.
std::string fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The figure as the lines and the table show it.
std::string figure(const SweepSeries& series, double value) {
    // A bandwidth carries no unit here because the table's heading lines state it; a latency does,
    // since both kinds share the table.
    return isLatency(series) ? fixed(value, 1) + " ns" : fixed(value / SWEEP_GB_BYTES, 2);
}

// Text as wide as the column or wider comes back whole. The test must come before the subtraction,
// which is unsigned and would wrap to a huge count.
std::string padLeft(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The column heading: the test's name capitalised, the thread count, and the first word of the
// pages asked for, so "copy" with 15 threads and "huge pages" gives "Copy 15T huge". A pages text
// without a space is taken whole, as find then returns npos.
std::string shortLabel(const SweepSeries& series) {
    std::string name = series.test->name;
    // toupper is undefined for negative values, which a plain char can hold, hence the cast to
    // unsigned char first.
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    const std::string pages = pagesAskedText(series.pages);
    return name + " " + std::to_string(series.threads()) + "T" +
           (pages.empty() ? "" : " " + pages.substr(0, pages.find(' ')));
}

// The figure as json reads the decimal the lines show; null if it is none.
Json decimalNumber(double value, int decimals) {
    // The finite test comes first because printf writes "inf" or "nan" for the rest, and neither
    // is JSON that could be parsed.
    return std::isfinite(value) ? Json::parse(fixed(value, decimals)) : Json(nullptr);
}

// Every buffer of every thread at the point's size.
std::uint64_t totalBytes(const SweepSeries& series, const SweepPoint& point) {
    // The product starts from the 64-bit size and so is computed in 64 bits. For 64 KiB, 15
    // threads and 2 buffers it is 65,536 * 15 * 2 = 1,966,080.
    return point.bytes * static_cast<std::uint64_t>(series.threads()) *
           static_cast<std::uint64_t>(series.test->buffers);
}

}  // namespace

std::string seriesLabel(const SweepSeries& series) {
    const std::string pages = pagesAskedText(series.pages);
    return std::string(series.test->label) + ", " + std::to_string(series.threads()) +
           (series.threads() == 1 ? " thread" : " threads") + (pages.empty() ? "" : ", " + pages) +
           (inPageGroups(series) ? ", page groups" : "");
}

std::string pointLine(const SweepSeries& series, const SweepPoint& point) {
    const std::string head = seriesLabel(series) + ", " + binarySize(point.bytes) + ": ";
    if (isLatency(series))
        return head + fixed(point.value, 1) + " ns a load (" + fixed(point.low, 1) + " to " +
               fixed(point.high, 1) + ")";
    return head + fixed(point.value / SWEEP_GB_BYTES, 2) + " GB / sec. (" +
           fixed(point.low / SWEEP_GB_BYTES, 2) + " to " + fixed(point.high / SWEEP_GB_BYTES, 2) +
           ")";
}

// The pages are those the point was measured on, not those asked for, and are left out when
// pagesText has no name for them.
std::string latencyLine(const SweepSeries& series, const SweepPoint& point) {
    const std::string pages =
        pagesText(point.pages).empty() ? "" : ", on " + pagesText(point.pages);
    if (inPageGroups(series))
        return "Latency on " + binarySize(point.bytes) + " in page groups: " +
               fixed(point.value, 1) + " ns a load (the random lines of " +
               std::to_string(CHASE_GROUP_PAGES) +
               " pages at a time, whose translations stay in the TLB" + pages + ")";
    return "Latency on " + binarySize(point.bytes) + ": " + fixed(point.value, 1) +
           " ns a load (a chase through randomly linked 64-byte lines" + pages + ")";
}

namespace {

double medianOf(const std::vector<SweepPoint>& figures) {
    std::vector<double> values;
    for (const SweepPoint& point : figures) values.push_back(point.value);
    return statsOf(values).median;
}

}  // namespace

// Uses the first page-group result that has points and finds a random-line partner, and ends
// there, so a run gets at most one such line. Partners are matched by the pages asked for.
std::string tlbCostLine(const std::vector<SweepResult>& results) {
    for (const SweepResult& grouped : results) {
        if (!inPageGroups(grouped.series) || grouped.points.empty()) continue;
        for (const SweepResult& random : results) {
            if (!isLatency(random.series) || inPageGroups(random.series) ||
                random.series.pages != grouped.series.pages || random.points.empty())
                continue;
            // Each median is taken over all points of its result. The difference is rounded after
            // the subtraction, so it can be 0.1 off the two figures printed: 95.34 less 20.06
            // shows as 75.3, beside 95.3 and 20.1.
            const double all = medianOf(random.points), groups = medianOf(grouped.points);
            // The pages named are those of the random chase's last point, the largest size, as
            // points are in ascending size.
            const std::string pages = pagesText(random.points.back().pages);
            return "TLB" + (pages.empty() ? std::string() : " on " + pages) + ": " +
                   fixed(all - groups, 1) + " ns a load (the random chase's median " +
                   fixed(all, 1) + " ns less the page-group chase's " + fixed(groups, 1) + " ns)";
        }
    }
    return "";
}

// The minimum and maximum are over the figures' own values, not over the low and high of the
// cycles behind them. The size is read from the first figure, so the figures are expected to share
// one.
std::string latencySummaryLine(const SweepSeries& series, const std::vector<SweepPoint>& figures) {
    std::vector<double> values;
    for (const SweepPoint& point : figures) values.push_back(point.value);
    const CycleStats stats = statsOf(values);
    const std::string size = figures.empty() ? "" : binarySize(figures.front().bytes);
    return "Summary: Latency on " + size + (inPageGroups(series) ? " in page groups" : "") + ", " +
           std::to_string(stats.cycles) +
           (stats.cycles == 1 ? " figure" : " figures") + ": min " + fixed(stats.minimum, 1) +
           ", median " + fixed(stats.median, 1) + ", max " + fixed(stats.maximum, 1) + " ns a load";
}

namespace {

// A point's own kernel goes before the series' one, which can be a list of several.
std::string pointKernel(const SweepResult& result, const SweepPoint& point) {
    return point.kernel.empty() ? result.kernel : point.kernel;
}

}  // namespace

// Every key is written for every point, with null where it does not apply: a latency point has
// null rates and a bandwidth point null nanoseconds and chase. A reader can thus rely on the same
// keys in each record.
std::string jsonPointRecord(const SweepResult& result, const SweepPoint& point) {
    const bool latency = isLatency(result.series);
    Json record;
    record["record"] = "point";
    record["test"] = result.series.test->name;
    record["threads"] = result.series.threads();
    record["kernel"] = pointKernel(result, point);
    record["size_bytes"] = point.bytes;
    record["total_bytes"] = totalBytes(result.series, point);
    record["bytes_per_second"] = latency ? Json(nullptr) : decimalNumber(point.value, 0);
    record["gb_per_second"] =
        latency ? Json(nullptr) : decimalNumber(point.value / SWEEP_GB_BYTES, 2);
    record["ns_per_load"] = latency ? decimalNumber(point.value, 3) : Json(nullptr);
    // The range of the cycles behind the figure.
    record["min_gb_per_second"] =
        latency ? Json(nullptr) : decimalNumber(point.low / SWEEP_GB_BYTES, 2);
    record["max_gb_per_second"] =
        latency ? Json(nullptr) : decimalNumber(point.high / SWEEP_GB_BYTES, 2);
    record["min_ns_per_load"] = latency ? decimalNumber(point.low, 3) : Json(nullptr);
    record["max_ns_per_load"] = latency ? decimalNumber(point.high, 3) : Json(nullptr);
    record["chase"] = latency ? Json(chaseName(result.series)) : Json(nullptr);
    record["pages_asked"] = pagesAskedName(result.series.pages);
    record["pages"] = pagesName(point.pages).empty() ? Json(nullptr) : Json(pagesName(point.pages));
    // A negative fraction stands for one that is not known and becomes null, which keeps it apart
    // from a true 0.
    const double huge = hugePageFraction(point.pages);
    record["huge_page_fraction"] = huge < 0 ? Json(nullptr) : decimalNumber(huge, 3);
    return jsonLine(record);
}

// The column order here must match the commas csvPointRecord writes by hand; a column added to one
// has to be added to the other at the same place.
std::string csvPointHeader() {
    return "test,threads,kernel,size_bytes,bytes_per_second,gb_per_second,ns_per_load,"
           "total_bytes,min_gb_per_second,max_gb_per_second,min_ns_per_load,max_ns_per_load,"
           "pages_asked,pages,chase";
}

std::string csvPointRecord(const SweepResult& result, const SweepPoint& point) {
    // A series' kernels can be a list ("avx2, stream"): quoted, so the row
    // keeps its columns.
    const std::string named = pointKernel(result, point);
    const std::string kernel = named.find(',') == std::string::npos ? named : "\"" + named + "\"";
    // The row so far ends in a comma, so whatever is appended next begins in the fifth column,
    // bytes_per_second.
    std::string row = std::string(result.series.test->name) + "," +
                      std::to_string(result.series.threads()) + "," + kernel + "," +
                      std::to_string(point.bytes) + ",";
    // The total and the pages bring their own leading comma, unlike the row's start; the comma
    // runs below count on that.
    const std::string total = "," + std::to_string(totalBytes(result.series, point));
    const std::string pages =
        "," + pagesAskedName(result.series.pages) + "," + pagesName(point.pages);
    // Two commas skip both rates, so the value lands in ns_per_load; after the total, three commas
    // skip the GB range to reach min_ns_per_load.
    if (isLatency(result.series))
        return row + ",," + fixed(point.value, 3) + total + ",,," + fixed(point.low, 3) + "," +
               fixed(point.high, 3) + pages + "," + chaseName(result.series);
    // The comma after the GB figure, followed by the total's own, leaves ns_per_load empty. The
    // two after the high figure leave the nanosecond range empty, and the last one ends the row
    // with an empty chase, which keeps all 15 columns.
    return row + fixed(point.value, 0) + "," + fixed(point.value / SWEEP_GB_BYTES, 2) + "," +
           total + "," + fixed(point.low / SWEEP_GB_BYTES, 2) + "," +
           fixed(point.high / SWEEP_GB_BYTES, 2) + ",," + pages + ",";
}

std::vector<CurveEdge> resultEdges(const SweepResult& result) {
    std::vector<CurvePoint> curve;
    for (const SweepPoint& point : result.points) curve.push_back({point.bytes, point.value});
    // The flag tells a latency curve, which rises as it leaves a cache, from a bandwidth curve,
    // which falls.
    return curveEdges(curve, isLatency(result.series));
}

// The result is the size of one buffer, as on the curve; a caller that wants what a thread holds
// multiplies it by the test's buffers.
std::uint64_t memoryEdge(const SweepResult& result, const std::vector<CurveEdge>& edges,
                         const std::vector<CacheLevel>& caches) {
    const CacheLevel last = lastLevelCache(caches);
    // Stays 0 when no lower cache is reported, and then neither size test below rules out an edge
    // of nonzero size.
    std::uint64_t below = 0;  // the largest cache below the last level
    for (const CacheLevel& cache : caches)
        if (cache.type != CacheType::Instruction && cache.level < last.level)
            below = std::max(below, cache.bytes);
    // Of the steps past the lower caches the one to main memory is the
    // steepest: a team's step from its own L2s to the shared level, or one
    // within main memory, is smaller. The finder may place the L2's own step
    // a size or two late, so just past the L2 only a step of MEMORY_STEP
    // counts: main memory met by a core that holds little of the last level.
    const auto buffers = static_cast<std::uint64_t>(result.series.test->buffers);
    const bool rising = isLatency(result.series);
    std::uint64_t steepest = 0;
    double most = 0;
    for (const CurveEdge& edge : edges) {
        // Caches are outgrown by all of a thread's buffers together, so the edge is scaled before
        // it is compared: a 300 KiB edge with 2 buffers holds 600 KiB.
        const std::uint64_t held = edge.bytes * buffers;
        if (held <= below || edge.before <= 0 || edge.after <= 0) continue;
        // Turned so that a step for the worse is above 1 on both kinds of curve: 20 to 80 ns and
        // 40 to 10 GB are both 4. The test above has ruled out a division by zero.
        const double ratio = rising ? edge.after / edge.before : edge.before / edge.after;
        // Up to one and a half times the lower cache, in whole numbers. With 512 KiB below, 600
        // KiB at a ratio of 2 is passed over and at 4 counts, while 800 KiB counts at either.
        if (held * 2 <= below * 3 && ratio < MEMORY_STEP) continue;
        // Strictly greater, so of equally steep edges the first one given is kept.
        if (ratio > most) {
            most = ratio;
            steepest = edge.bytes;
        }
    }
    return steepest;
}

namespace {

// Where a team leaves the cache, as one thread's buffers together. One
// core's is its latency's edge where there is one: a chase's step is where
// the lines leave the cache, which the prefetcher and the write-back blur
// on a bandwidth curve. Otherwise the lower median over the team's curves.
struct TeamEdge {
    int threads = 0;
    std::uint64_t bytes = 0;
};

std::vector<TeamEdge> teamEdges(const std::vector<SweepResult>& results,
                                const std::vector<CacheLevel>& caches) {
    std::vector<std::pair<int, std::uint64_t>> found;
    std::uint64_t latency = 0;
    for (const SweepResult& result : results) {
        const std::uint64_t edge = memoryEdge(result, resultEdges(result), caches);
        if (!edge) continue;
        // A later latency result with an edge replaces an earlier one.
        if (isLatency(result.series)) latency = edge;
        found.emplace_back(result.series.threads(),
                           edge * static_cast<std::uint64_t>(result.series.test->buffers));
    }
    // Orders by threads, then by size: the grouping below needs a team's curves side by side, and
    // the median needs them ascending.
    std::sort(found.begin(), found.end());
    std::vector<TeamEdge> teams;
    for (std::size_t from = 0; from < found.size();) {
        std::size_t to = from;
        while (to < found.size() && found[to].first == found[from].first) ++to;
        const int threads = found[from].first;
        // With an even number of curves the lower middle one is taken: of 20, 22, 30 and 40 MiB
        // the index is (4 - 1) / 2 = 1, giving 22 MiB.
        teams.push_back({threads, threads == 1 && latency
                                      ? latency
                                      : found[from + (to - from - 1) / 2].second});
        // The next group starts where this one ended; a group holds at least one entry, so the
        // loop always moves on.
        from = to;
    }
    return teams;
}

// A team whose edge is this far from the last level's size disagrees with it.
constexpr double EDGE_DISAGREES = 1.5;

std::string disagreementLine(const std::vector<SweepResult>& results,
                             const std::vector<CacheLevel>& caches) {
    const CacheLevel last = lastLevelCache(caches);
    // Without a reported size there is nothing to disagree with.
    if (last.bytes == 0) return "";
    const auto reported = static_cast<double>(last.bytes);
    std::string measured;
    bool spans = false, smallerCore = false, smallerTeam = false;
    for (const TeamEdge& team : teamEdges(results, caches)) {
        const double all = static_cast<double>(team.bytes) * team.threads;
        // Compares what the whole team holds. With 32 MiB reported, anything between about 21.3
        // and 48 MiB agrees and is left out; 15 threads at 22.6 MiB each hold 339 MiB and are
        // reported.
        if (all < reported * EDGE_DISAGREES && all > reported / EDGE_DISAGREES) continue;
        measured += measured.empty() ? "" : ", ";
        // One core well above the reported size is listed as measured but sets no flag, so the
        // line can end without an explanation.
        if (team.threads == 1) {
            measured += "one core leaves its cache at about " + binarySize(team.bytes);
            smallerCore = smallerCore || all < reported;
        } else {
            measured += "the " + std::to_string(team.threads) + "-thread team at about " +
                        binarySize(team.bytes) + " a thread (" +
                        binarySize(team.bytes * static_cast<std::uint64_t>(team.threads)) +
                        " in all)";
            spans = spans || all > reported;
            smallerTeam = smallerTeam || all < reported;
        }
    }
    if (measured.empty()) return "";
    const std::string name = "L" + std::to_string(last.level);
    std::vector<std::string> meaning;
    if (spans) meaning.push_back("these CPUs span more than one " + name);
    if (smallerCore) meaning.push_back("one core gets less of it than reported");
    if (smallerTeam) meaning.push_back("a team gets less of it than reported");
    std::string line =
        "Reported " + name + " " + binarySize(last.bytes) + " shared; measured: " + measured;
    for (std::size_t i = 0; i < meaning.size(); ++i) line += (i ? ", and " : ": ") + meaning[i];
    return line + ".";
}

}  // namespace

std::vector<std::string> edgeLines(const std::vector<SweepResult>& results,
                                   const std::vector<CacheLevel>& caches) {
    std::string measured;
    for (const SweepResult& result : results) {
        std::string sizes;
        // These are sizes of one buffer as the curve has them, while the disagreement line gives
        // those of a thread's buffers together.
        for (const CurveEdge& edge : resultEdges(result))
            sizes += (sizes.empty() ? "" : ", ") + binarySize(edge.bytes);
        if (!sizes.empty())
            measured += (measured.empty() ? "" : "; ") + seriesLabel(result.series) + ": " + sizes;
    }
    if (measured.empty()) return {};
    std::string reported;
    for (const CacheLevel& cache : caches) {
        // Instruction caches hold none of the measured buffers, and a cache of size 0 has no size
        // to show.
        if (cache.type == CacheType::Instruction || cache.bytes == 0) continue;
        reported += (reported.empty() ? "" : ", ") + std::string("L") +
                    std::to_string(cache.level) + (cache.type == CacheType::Data ? "d " : " ") +
                    binarySize(cache.bytes);
    }
    std::vector<std::string> lines{
        "Measured edges (where the curves step): " + measured + ".",
        "Reported caches: " + (reported.empty() ? std::string("none") : reported) + "."};
    const std::string disagreement = disagreementLine(results, caches);
    if (!disagreement.empty()) lines.push_back(disagreement);
    return lines;
}

std::vector<std::string> sweepTableLines(const std::vector<SweepResult>& results) {
    // The set merges the sizes of all series, each once and in ascending order, so series measured
    // at different sizes still share one table.
    std::set<std::uint64_t> sizes;
    for (const SweepResult& result : results)
        for (const SweepPoint& point : result.points) sizes.insert(point.bytes);
    if (sizes.empty()) return {};
    constexpr std::size_t SIZE_COLUMN = 10;
    std::size_t figureColumn = 12;  // wider for labels that name their pages
    // All figure columns get the width of the longest label plus 2, which keeps at least two
    // spaces before every label.
    for (const SweepResult& result : results)
        figureColumn = std::max(figureColumn, shortLabel(result.series).size() + 2);
    std::string header = padLeft("Size", SIZE_COLUMN);
    for (const SweepResult& result : results)
        header += padLeft(shortLabel(result.series), figureColumn);
    std::vector<std::string> lines{
        "GB / sec. (GB = 1,048,576,000 bytes) of all threads together and ns a load, by the",
        "size of each thread's buffers:", header};
    for (std::uint64_t bytes : sizes) {
        std::string row = padLeft(binarySize(bytes), SIZE_COLUMN);
        for (const SweepResult& result : results) {
            const auto found = std::find_if(result.points.begin(), result.points.end(),
                                            [&](const SweepPoint& p) { return p.bytes == bytes; });
            row += padLeft(found == result.points.end() ? "-" : figure(result.series, found->value),
                           figureColumn);
        }
        lines.push_back(row);
    }
    return lines;
}
