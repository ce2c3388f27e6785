// The figures of a sweep as lines and records: one a size as it is
// measured, and a table of every series at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/sweep/sweep_probe.h"
#include "engine/curve_edges.h"
#include "engine/platform/cache_info.h"
#include "engine/result_line.h"

struct SweepPoint {
    std::uint64_t bytes = 0;  // of each buffer of each thread
    double value = 0;         // bytes a second, or nanoseconds a load for latency
    double low = 0;           // the range of the cycles behind the value
    double high = 0;
    PagesObtained pages{};  // what the buffers lay on; unknown when bytes is 0
    std::string kernel{};   // what measured it; empty: the series' kernel
};

struct SweepResult {
    SweepSeries series;
    std::string kernel;
    std::vector<SweepPoint> points;  // in ascending size
};

// The dialog's GB: 1,048,576,000 bytes.
constexpr double SWEEP_GB_BYTES = RESULT_LINE_GB;

// "Fill Memory, 1 thread", "Copy Memory, 15 threads", "Latency, 1 thread";
// with pages asked for, "Latency, 1 thread, huge pages".
std::string seriesLabel(const SweepSeries& series);

// "Fill Memory, 1 thread, 64 KiB: 45.12 GB / sec. (44.80 to 45.30)";
// "Latency, 1 thread, 1 GiB: 95.3 ns a load (94.9 to 96.0)": the median and
// the range of the cycles behind it.
std::string pointLine(const SweepSeries& series, const SweepPoint& point);

// "Latency on 100 MiB: 95.3 ns a load (..., on huge pages)": the figure of a
// run without a sweep, how it was chased, and the pages it was measured on
// where known.
std::string latencyLine(const SweepSeries& series, const SweepPoint& point);
// "Summary: Latency on 100 MiB, 3 figures: min 95.1, median 95.3, max 96.0 ns a load".
std::string latencySummaryLine(const SweepSeries& series, const std::vector<SweepPoint>& figures);
// "TLB on 4 KiB pages: 275.0 ns a load, ...": the random chase's median less
// the page-group chase's, when a run has both on the same pages; empty
// otherwise.
std::string tlbCostLine(const std::vector<SweepResult>& results);

std::string jsonPointRecord(const SweepResult& result, const SweepPoint& point);
std::string csvPointHeader();
std::string csvPointRecord(const SweepResult& result, const SweepPoint& point);

// Where a result's curve steps, found from its points.
std::vector<CurveEdge> resultEdges(const SweepResult& result);

// The size past which a result's curve is in main memory: its steepest
// edge where one thread's buffers together outgrow every cache below the
// last level (so no L1 or L2 edge counts, and a smaller step within the
// caches or within main memory neither); 0 when there is none.
std::uint64_t memoryEdge(const SweepResult& result, const std::vector<CurveEdge>& edges,
                         const std::vector<CacheLevel>& caches);

// Where each series' curve steps, found from its points, beside the caches
// the system reports: "Measured edges: Fill Memory, 1 thread: 38.1 KiB,
// 608.9 KiB; ...", then "Reported caches: L1d 32 KiB, L2 512 KiB, L3 32 MiB",
// then, when a team leaves the cache far from the last level's reported
// size, a line saying so: "Reported L3 32 MiB shared; measured: one core
// leaves its cache at about 4 MiB, the 15-thread team at about 22.6 MiB a
// thread (339.4 MiB in all): these CPUs span more than one L3, and one core
// gets less of it than reported." Empty when no curve
// has an edge.
std::vector<std::string> edgeLines(const std::vector<SweepResult>& results,
                                   const std::vector<CacheLevel>& caches);

// A row a size, a column a series; "-" where a series has no figure.
std::vector<std::string> sweepTableLines(const std::vector<SweepResult>& results);
