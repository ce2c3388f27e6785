// Writes a chart of made-up sweep figures to the file named by its argument,
// for the check that parses it and renders it in a browser.
#include <cmath>
#include <fstream>

#include "console/report/svg_chart.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    Chart chart;
    chart.title = "Sample sweep";
    chart.subtitle = "made-up figures";
    ChartSeries fill{"Fill Memory, 1 thread", ChartAxis::Bandwidth, {}};
    ChartSeries latency{"Latency, 1 thread", ChartAxis::Latency, {}};
    for (int step = 48; step <= 120; ++step) {
        const double bytes = std::exp2(step / 4.0);
        fill.points.push_back({static_cast<std::uint64_t>(bytes), 5 + 25 / (1 + bytes / 3e7)});
        latency.points.push_back(
            {static_cast<std::uint64_t>(bytes), 1.5 + 100 / (1 + 3e7 / bytes)});
    }
    // Edges at two of the points, the latency's where main memory starts.
    chart.edges = {{0, fill.points[40].bytes, "measured: 1 thread fill"},
                   {1, latency.points[44].bytes, "measured: 1 thread latency", true}};
    chart.memoryFrom = latency.points[44].bytes;
    chart.series = {fill, latency};
    chart.caches = {{"L1d 32 KiB", 32768}, {"L2 1 MiB", 1 << 20}, {"L3 36 MiB", 36u << 20}};
    std::ofstream(argv[1]) << chartSvg(chart);
    return 0;
}
