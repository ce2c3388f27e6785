// The loaded-latency chart as a self-contained SVG file: the chase's
// latency (ns) up against the load's bandwidth (GB/s, 10^9 bytes read and
// written) across, one curve per mix from the longest delay to none, with
// each mix's latency alone and its bandwidth alone marked, under the same
// title and machine facts as the sweep's chart.
#pragma once

#include <string>
#include <vector>

#include "console/report/loaded_report.h"
#include "console/sys/machine_facts.h"

struct LoadedChart {
    std::string title;
    std::string subtitle;
    std::vector<LoadedSeries> series;
};

LoadedChart loadedChart(const std::vector<LoadedSeries>& series, const MachineFacts& facts,
                        const std::string& versionText);

std::string loadedChartSvg(const LoadedChart& chart);

// The latency axis, in ns: from a round figure below the lowest latency to
// one above the highest, in round steps. A rise of a few tens of percent on
// an axis from 0 is a nearly flat line, so the axis starts near the lowest
// figure, and at 0 only where that is within one of its steps; the chart
// names where it starts.
struct LatencyAxis {
    double low = 0;
    double high = 100;
    double step = 20;
};
LatencyAxis latencyAxis(double lowestNs, double highestNs);
