/*
 * Draws latency against bandwidth as SVG text. loadedChart gathers the series, title and subtitle;
 * loadedChartSvg then derives one set of scales from all the series and hands it to the axes,
 * marks and curves, so that they agree on coordinates. The helpers return fragments, and the order
 * in which these are joined decides what is painted on top. The legend is built before the opening
 * tag because its row count sets the image's height.
 */
#include "console/report/loaded_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/report/svg_chart.h"
#include "console/report/svg_pieces.h"
#include "console/report/sweep_chart.h"

using svg::COLOURS;
using svg::DASHES;
using svg::escaped;
using svg::lineAt;
using svg::marker;
using svg::opening;
using svg::number;
using svg::STYLES;
using svg::textAt;

namespace {

// The plot's frame in SVG units, where y grows downwards, so BOTTOM is the larger number. The 96
// units below it hold the tick labels, the axis title and the first legend row.
constexpr double LEFT = 78, RIGHT = CHART_WIDTH - 40, TOP = 70, BOTTOM = CHART_HEIGHT - 96;
constexpr double LEGEND_ROW = 20;

std::string figure(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// About five round steps from 0 to `top`.
double tickStep(double top) { return svg::niceCeiling(top / 6); }

// The axis's end: the first tick at or above `value`.
double roundTop(double value) {
    // Keeps `gbMax` above 0 for a chart without bandwidth figures, since Scales::x divides by it.
    if (value <= 0) return 1;
    const double step = tickStep(value);
    // The small subtraction keeps rounding error from adding a step: a quotient of 5.0000000001
    // ends the axis at 5 steps, not 6.
    return std::ceil(value / step - 1e-9) * step;
}

// Maps figures to positions in the plot. `gbMax` must be above 0 and `ns.high` above `ns.low`, as
// roundTop and latencyAxis provide; `ns.low` falls on BOTTOM and `ns.high` on TOP.
struct Scales {
    double gbMax = 10;
    LatencyAxis ns;
    double x(double gb) const { return LEFT + gb / gbMax * (RIGHT - LEFT); }
    double y(double value) const {
        return BOTTOM - (value - ns.low) / (ns.high - ns.low) * (BOTTOM - TOP);
    }
};

Scales scalesFor(const LoadedChart& chart) {
    double gb = 0, highest = 0, lowest = 0;
    bool any = false;
    auto latency = [&](double value) {
        // Written as a negation so that NaN is dropped along with zero and negative figures.
        if (!(value > 0)) return;
        highest = std::max(highest, value);
        // The first figure is taken as it is; a minimum with the initial 0 would stay at 0.
        lowest = any ? std::min(lowest, value) : value;
        any = true;
    };
    for (const LoadedSeries& series : chart.series) {
        gb = std::max(gb, series.alone.peakBytesPerSecond / LOADED_GB);
        latency(series.alone.idleNs.median);
        for (const LoadedStep& step : series.steps) {
            gb = std::max(gb, step.loadBytesPerSecond / LOADED_GB);
            latency(step.latencyNs.median);
        }
    }
    // The 8 % leaves room to the right of the highest bandwidth before the axis is rounded up.
    return Scales{roundTop(gb * 1.08), latencyAxis(lowest, highest)};
}

std::string axes(const Scales& s) {
    std::string out = "<g class=\"axes\" font-size=\"11\" fill=\"#333\">\n";
    const double gbStep = tickStep(s.gbMax);
    // Repeated addition may overshoot the end by a rounding error; the tolerance keeps a grid line
    // that belongs there. The latency loop below does the same with a fraction of its step, as its
    // axis need not start at 0.
    for (double gb = 0; gb <= s.gbMax * 1.000001; gb += gbStep) {
        const double x = s.x(gb);
        out += lineAt(x, TOP, x, BOTTOM, "stroke=\"#e8e8e8\"");
        out += lineAt(x, BOTTOM, x, BOTTOM + 5, "stroke=\"#333\"");
        char text[32];
        std::snprintf(text, sizeof text, "%g", gb);
        out += textAt(x, BOTTOM + 18, text, "text-anchor=\"middle\"");
    }
    out += textAt((LEFT + RIGHT) / 2, BOTTOM + 38,
                  "Load threads' bandwidth, GB/s read and written (1 GB = 10^9 bytes)",
                  "text-anchor=\"middle\" font-size=\"12\"");
    for (double ns = s.ns.low; ns <= s.ns.high + s.ns.step * 1e-6; ns += s.ns.step) {
        const double y = s.y(ns);
        out += lineAt(LEFT, y, RIGHT, y, "stroke=\"#e8e8e8\"");
        out += lineAt(LEFT - 5, y, LEFT, y, "stroke=\"#333\"");
        char text[32];
        std::snprintf(text, sizeof text, "%g", ns);
        out += textAt(LEFT - 8, y + 4, text, "text-anchor=\"end\"");
    }
    const std::string from =
        s.ns.low > 0 ? " (the axis starts at " + figure(s.ns.low, 0) + " ns, not 0)" : "";
    out += "<text transform=\"translate(22 " + number((TOP + BOTTOM) / 2) +
           ") rotate(-90)\" text-anchor=\"middle\" font-size=\"12\">Latency of the chase, ns per "
           "load" + escaped(from) + "</text>\n";
    // Comes after the grid, since SVG paints later elements over earlier ones and the frame should
    // cover the ends of the lines.
    out += "<rect x=\"" + number(LEFT) + "\" y=\"" + number(TOP) + "\" width=\"" +
           number(RIGHT - LEFT) + "\" height=\"" + number(BOTTOM - TOP) +
           "\" fill=\"none\" stroke=\"#333\"/>\n</g>\n";
    return out;
}

// The latency alone across the plot and the bandwidth alone up it, in the
// curve's colour, labelled at the right and at the top; a label that would
// touch the one before moves a row away.
std::string marks(const LoadedSeries& series, const Scales& s, const char* colour,
                  double& idleLabelY, double& peakLabelY) {
    const double idle = series.alone.idleNs.median;
    const double peak = series.alone.peakBytesPerSecond / LOADED_GB;
    const std::string stroke =
        std::string("stroke=\"") + colour + "\" stroke-width=\"1.2\" stroke-dasharray=\"2 4\"";
    const std::string text = std::string("fill=\"") + colour + "\" font-size=\"11\"";
    const double y = s.y(idle), x = s.x(peak);
    double idleY = y - 5;
    // A height of 0 means no label has been placed yet. With the last label at 200, one wanted at
    // 205 is less than 13 away and goes to 187. The comparison is with the previous label, so the
    // order of the calls matters.
    if (idleLabelY > 0 && std::fabs(idleY - idleLabelY) < 13) idleY = idleLabelY - 13;
    idleLabelY = idleY;
    // These labels are stacked whatever their x: the first at TOP + 14 = 84, the next at 97, then
    // 110.
    const double peakY = peakLabelY > 0 ? peakLabelY + 13 : TOP + 14;
    peakLabelY = peakY;
    std::string out =
        "<g class=\"unloaded\" data-ns=\"" + figure(idle, 1) + "\">" +
        lineAt(LEFT, y, RIGHT, y, stroke) +
        textAt(RIGHT - 6, idleY,
               std::string(series.mix->name) + ", the chase alone: " + figure(idle, 1) + " ns",
               text + " text-anchor=\"end\"") +
        "</g>\n";
    out += "<g class=\"peak\" data-gb=\"" + figure(peak, 2) + "\">" +
           lineAt(x, TOP, x, BOTTOM, stroke) +
           textAt(x - 4, peakY,
                  std::string(series.mix->name) + ", the load alone: " + figure(peak, 1) + " GB/s",
                  text + " text-anchor=\"end\"") +
           "</g>\n";
    return out;
}

std::string curve(const LoadedSeries& series, const Scales& s, int index) {
    // marks and legend take the same remainder of the series' index, which ties a curve to its
    // lines and its key. Past STYLES series the looks repeat.
    const int style = index % STYLES;
    const char* colour = COLOURS[style];
    std::string out = "<g class=\"curve\" data-label=\"" + escaped(series.mix->label) + "\">\n";
    // From the longest delay, where the load hardly matters, to none.
    std::string points, markers, labels;
    for (auto step = series.steps.rbegin(); step != series.steps.rend(); ++step) {
        const double x = s.x(step->loadBytesPerSecond / LOADED_GB);
        const double y = s.y(step->latencyNs.median);
        points += number(x) + "," + number(y) + " ";
        markers += "<g class=\"step\" data-delay-ns=\"" + figure(step->delay.ns, 1) +
                   "\" data-latency-ns=\"" + figure(step->latencyNs.median, 2) + "\">" +
                   marker(style, x, y, colour) + "</g>\n";
    }
    out += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + colour +
           "\" stroke-width=\"2\" stroke-linejoin=\"round\"";
    if (*DASHES[style]) out += std::string(" stroke-dasharray=\"") + DASHES[style] + "\"";
    // The markers are collected apart in the loop and added after the polyline, so that they lie
    // on top of it.
    out += "/>\n" + markers;
    // The delay of the busiest step, at its end of the curve.
    if (!series.steps.empty()) {
        // Relies on `steps` starting with the step that has no delay; the label is fixed text and
        // does not look at `delay`.
        const LoadedStep& busiest = series.steps.front();
        out += textAt(s.x(busiest.loadBytesPerSecond / LOADED_GB) - 8,
                      s.y(busiest.latencyNs.median) - 8, "no delay",
                      std::string("text-anchor=\"end\" font-size=\"11\" fill=\"") + colour + "\"");
    }
    return out + "</g>\n";
}

std::string legend(const LoadedChart& chart, int& rows) {
    std::string out = "<g class=\"legend\" font-size=\"12\" fill=\"#222\">\n";
    double x = LEFT, y = BOTTOM + 64;
    rows = chart.series.empty() ? 0 : 1;
    for (std::size_t i = 0; i < chart.series.size(); ++i) {
        const LoadedSeries& series = chart.series[i];
        const std::string label = std::string(series.mix->label) + ", " +
                                  std::to_string(series.loadThreads) + " load threads";
        // Estimates the entry's width, as the text is not measured: 44 for the line sample and its
        // gap, 7 for each byte of the label and 24 before the next entry. A label of 30 bytes
        // takes 44 + 210 + 24 = 278.
        const double width = 44 + static_cast<double>(label.size()) * 7.0 + 24;
        // The second condition lets an entry wider than the whole row stay on a row it starts,
        // instead of leaving an empty row above it.
        if (x + width > RIGHT && x > LEFT) {
            x = LEFT;
            y += LEGEND_ROW;
            ++rows;
        }
        const int style = static_cast<int>(i) % STYLES;
        std::string attributes =
            std::string("stroke=\"") + COLOURS[style] + "\" stroke-width=\"2\"";
        if (*DASHES[style])
            attributes += std::string(" stroke-dasharray=\"") + DASHES[style] + "\"";
        out += lineAt(x, y - 4, x + 36, y - 4, attributes);
        out += marker(style, x + 18, y - 4, COLOURS[style]) + "\n";
        out += textAt(x + 44, y, label, "");
        x += width;
    }
    return out + "</g>\n";
}

}  // namespace

LatencyAxis latencyAxis(double lowestNs, double highestNs) {
    // Without a positive latency the default axis, 0 to 100 in steps of 20, still gives Scales::y
    // a range to divide by.
    if (!(highestNs > 0)) return {};
    const double lowest = std::max(0.0, std::min(lowestNs, highestNs));
    // Room above and below the figures: a fifth of their range, at least 2 %.
    const double pad = std::max((highestNs - lowest) * 0.2, highestNs * 0.02);
    // For 100 to 150 ns the pad is max(10, 3) = 10 and the raw step 70 / 6 = 11.7. Were that
    // rounded up to 20, the axis would run from floor(90 / 20) * 20 = 80 to ceil(160 / 20) * 20 =
    // 160. With a single latency the range is 0, and the 2 % pad alone keeps the step above 0.
    const double step = svg::niceCeiling((highestNs - lowest + 2 * pad) / 6);
    LatencyAxis axis;
    axis.step = step;
    axis.low = std::max(0.0, std::floor((lowest - pad) / step) * step);
    if (axis.low <= step) axis.low = 0;
    axis.high = std::ceil((highestNs + pad) / step - 1e-9) * step;
    return axis;
}

LoadedChart loadedChart(const std::vector<LoadedSeries>& series, const MachineFacts& facts,
                        const std::string& versionText) {
    LoadedChart chart;
    chart.series = series;
    std::vector<std::string> kernels, tests;
    for (const LoadedSeries& s : series) {
        // Keeps each kernel once, in the order first seen, while `tests` gets an entry for every
        // series. `mix` is dereferenced without a check, so it must be set in each series.
        if (std::find(kernels.begin(), kernels.end(), s.kernel) == kernels.end())
            kernels.push_back(s.kernel);
        tests.push_back(s.mix->label);
    }
    std::string names;
    // Joins the labels as a sentence does: "a", "a and b", "a, b and c".
    for (std::size_t i = 0; i < tests.size(); ++i)
        names += (i == 0 ? "" : i + 1 == tests.size() ? " and " : ", ") + tests[i];
    chart.title = "Latency under load" + (names.empty() ? std::string() : ": " + names);
    chart.subtitle = chartFacts(facts, kernels, versionText);
    return chart;
}

std::string loadedChartSvg(const LoadedChart& chart) {
    const Scales scales = scalesFor(chart);
    int legendRows = 0;
    const std::string key = legend(chart, legendRows);
    // CHART_HEIGHT already covers one legend row, so three rows add 2 * 20 = 40. The clamp keeps a
    // chart without series at its normal height.
    const int height = CHART_HEIGHT + std::max(0, legendRows - 1) * static_cast<int>(LEGEND_ROW);
    std::string out = opening(CHART_WIDTH, height, LEFT, chart.title, chart.subtitle);
    out += axes(scales);
    double idleLabelY = 0, peakLabelY = 0;
    // The marks of all series are drawn before the first curve, so no reference line crosses over
    // a curve. The two label heights carry over from one series to the next.
    for (std::size_t i = 0; i < chart.series.size(); ++i)
        out += marks(chart.series[i], scales, COLOURS[i % STYLES], idleLabelY, peakLabelY);
    for (std::size_t i = 0; i < chart.series.size(); ++i)
        out += curve(chart.series[i], scales, static_cast<int>(i));
    out += key;
    return out + "</svg>\n";
}
