// The chart of a sweep: its series, the machine's caches as marked lines,
// the edges measured on each curve, main memory from where the last curve
// leaves its cache, and a title saying what was measured, where, with what
// and when.
#pragma once

#include <string>
#include <vector>

#include "console/sys/machine_facts.h"
#include "console/report/svg_chart.h"
#include "console/report/sweep_report.h"

Chart sweepChart(const std::vector<SweepResult>& results, const MachineFacts& facts,
                 const std::string& versionText);

// What a chart's subtitle says of the run: the processor, the kernels, the
// start and the version.
std::string chartFacts(const MachineFacts& facts, const std::vector<std::string>& kernels,
                       const std::string& versionText);

// The caches that hold data: "L1d 32 KiB per core", "L3 35.8 MiB shared".
std::vector<ChartCache> chartCaches(const std::vector<CacheLevel>& caches);
