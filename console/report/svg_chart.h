// The chart of a sweep as a self-contained SVG file: buffer size on a
// logarithmic axis in binary units, GB / sec. on the left, latency in
// nanoseconds on the right, the machine's caches as marked lines, and the
// edges measured on the curves themselves beside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ChartPoint {
    std::uint64_t bytes = 0;
    double value = 0;  // GB / sec. or nanoseconds, by the series' axis
    double low = 0;    // the range of the cycles behind it; 0 for none
    double high = 0;
};

enum class ChartAxis { Bandwidth, Latency };

struct ChartSeries {
    std::string label;  // "Fill Memory, 1 thread"
    ChartAxis axis = ChartAxis::Bandwidth;
    std::vector<ChartPoint> points;  // in ascending size
};

struct ChartCache {
    std::string label;  // "L2 1 MiB per core"
    std::uint64_t bytes = 0;
};

// Where a series' own curve steps: a mark on the size axis in the series'
// colour, with the label as its tooltip. The step to main memory is also
// drawn from the curve's point down to the axis, its label beside it.
struct ChartEdge {
    std::size_t series = 0;  // index into Chart::series
    std::uint64_t bytes = 0;
    std::string label;  // "measured: 1 thread fill 9 MiB"
    bool memory = false;
};

struct Chart {
    std::string title;
    std::string subtitle;  // processor, kernel, time, version
    std::vector<ChartSeries> series;
    std::vector<ChartCache> caches;
    std::vector<ChartEdge> edges;
    // Where the "main memory" band starts: a measured edge, or 0 for beyond
    // the largest cache. No band without caches.
    std::uint64_t memoryFrom = 0;
};

constexpr int CHART_WIDTH = 960;
constexpr int CHART_HEIGHT = 600;

std::string chartSvg(const Chart& chart);

// "4 KiB", "1.5 MiB", "1 GiB": binary units, at most one decimal.
std::string binarySize(std::uint64_t bytes);
