/*
 * Turns a Chart into the text of one SVG picture. chartSvg first derives a Scales from the points
 * and lays out the legend, whose row count sets the picture's height; then it joins the fragments
 * its helpers return. The helpers share only the frame constants and the Scales, which maps bytes,
 * bandwidth and latency to pixels. SVG paints in document order, so the order of the joins is the
 * order of the layers: shaded bands at the back, then the grid, cache lines, curves, edge marks
 * and legend.
 */
#include "console/report/svg_chart.h"

#include "console/report/svg_pieces.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using svg::COLOURS;
using svg::DASHES;
using svg::STYLES;
using svg::escaped;
using svg::lineAt;
using svg::marker;
using svg::opening;
using svg::niceCeiling;
using svg::niceFloor;
using svg::number;
using svg::textAt;

// The plot's frame inside the picture.
constexpr double LEFT = 78, RIGHT = CHART_WIDTH - 78, TOP = 84, BOTTOM = CHART_HEIGHT - 96;
// Text widths are estimated, as nothing here measures glyphs. Labels are counted in bytes, so
// UTF-8 text beyond ASCII counts as more characters than it shows.
constexpr double CHAR_WIDTH = 6.6;  // of 11-pixel sans-serif text, generously
// Also what chartSvg adds to the picture's height for each legend row after the first, so the rows
// and the room made for them stay in step.
constexpr double LEGEND_ROW = 20;

// The power of ten at or below `value`, where a logarithmic axis's ticks start.
double decadeOf(double value) { return std::pow(10.0, std::floor(std::log10(value))); }

// Maps data to pixels by logarithm: log2 for sizes, log10 for values. Each maximum must stay above
// its minimum, as the mappings divide by the difference of their logarithms; scalesFor keeps them
// apart. The size defaults stand when no point has a size.
struct Scales {
    double log2Min = 12, log2Max = 30;  // 4 KiB to 1 GiB
    double gbMin = 1, gbMax = 10;       // logarithmic: a team's figures and one core's both show
    double nsMin = 1, nsMax = 100;
    bool latency = false;

    // The frame runs from 78 to 882, so with the default limits 2 MiB, 2 to the 21st, lands
    // halfway at 480. Nothing is clamped: a size outside the limits lands outside the frame, and
    // zero bytes at minus infinity, so callers have to sort out both.
    double x(double bytes) const {
        return LEFT + (std::log2(bytes) - log2Min) / (log2Max - log2Min) * (RIGHT - LEFT);
    }
    // Values below gbMin, zero included, are raised to it and land on BOTTOM. SVG's y grows
    // downwards, hence the subtraction: with limits 1 and 100, a value of 10 is halfway, at 504 -
    // 0.5 * 420 = 294.
    double yBandwidth(double gb) const {
        const double at = (std::log10(std::max(gb, gbMin)) - std::log10(gbMin)) /
                          (std::log10(gbMax) - std::log10(gbMin));
        return BOTTOM - at * (BOTTOM - TOP);
    }
    double yLatency(double ns) const {
        const double at = (std::log10(std::max(ns, nsMin)) - std::log10(nsMin)) /
                          (std::log10(nsMax) - std::log10(nsMin));
        return BOTTOM - at * (BOTTOM - TOP);
    }
    double y(ChartAxis axis, double value) const {
        return axis == ChartAxis::Bandwidth ? yBandwidth(value) : yLatency(value);
    }
};

// One pass gathers the extremes over all series, with 0 standing for nothing found yet. That works
// because zero sizes and values of zero or less are kept out of the minima.
Scales scalesFor(const Chart& chart) {
    Scales s;
    double smallest = 0, largest = 0, gbLow = 0, gb = 0, nsLow = 0, nsHigh = 0;
    for (const ChartSeries& series : chart.series) {
        for (const ChartPoint& p : series.points) {
            if (p.bytes == 0) continue;
            const double b = static_cast<double>(p.bytes);
            smallest = smallest == 0 ? b : std::min(smallest, b);
            largest = std::max(largest, b);
            if (series.axis == ChartAxis::Bandwidth) {
                if (p.value > 0) gbLow = gbLow == 0 ? p.value : std::min(gbLow, p.value);
                gb = std::max(gb, p.value);
            } else if (p.value > 0) {
                // Needs a latency above zero, so a latency series without one brings no right
                // axis.
                s.latency = true;
                nsLow = nsLow == 0 ? p.value : std::min(nsLow, p.value);
                nsHigh = std::max(nsHigh, p.value);
            }
        }
    }
    if (largest > 0) {
        // The limits snap outwards to whole powers of two, since axes() puts a tick at each
        // doubling: 4 KiB to 9 MiB gives 12 to 24. The + 1 keeps the range from being empty when
        // the only size measured is a power of two.
        s.log2Min = std::floor(std::log2(smallest));
        s.log2Max = std::max(std::ceil(std::log2(largest)), s.log2Min + 1);
    }
    // The 5 per cent margins keep curves off the frame, and the axis spans at least a decade.
    // Figures from 30 to 40 give niceFloor(28.5) = 20 and niceCeiling(42) = 50, which is then
    // raised to 200.
    s.gbMin = niceFloor(gbLow > 0 ? gbLow * 0.95 : 1);
    s.gbMax = std::max(niceCeiling(gb * 1.05), s.gbMin * 10);
    if (s.latency) {
        s.nsMin = niceFloor(nsLow);
        s.nsMax = std::max(niceCeiling(nsHigh * 1.05), s.nsMin * 10);
    }
    return s;
}

// The left axis draws lines across the plot, the right one only short ticks outside the frame, so
// two logarithmic grids are never laid over each other.
std::string axes(const Scales& s, bool bandwidth) {
    std::string out = "<g class=\"axes\" font-size=\"11\" fill=\"#333\">\n";
    // Size ticks at every doubling, labelled as often as the labels fit.
    const int doublings = static_cast<int>(s.log2Max - s.log2Min);
    // scalesFor leaves at least one doubling, so the divisor is not zero. Over the default 18
    // doublings the pitch is about 44.7 pixels; a label is given 8 * 6.6 = 52.8, so `every`
    // becomes 2 and each second tick is labelled.
    const double pitch = (RIGHT - LEFT) / doublings;
    int every = 1;
    while (every * pitch < CHAR_WIDTH * 8) every *= 2;
    for (int i = 0; i <= doublings; ++i) {
        const double x = LEFT + i * pitch;
        const bool labelled = i % every == 0;
        out += lineAt(x, TOP, x, BOTTOM, labelled ? "stroke=\"#e4e4e4\"" : "stroke=\"#f3f3f3\"");
        out += lineAt(x, BOTTOM, x, BOTTOM + (labelled ? 5 : 3), "stroke=\"#333\"");
        if (labelled)
            out += textAt(x, BOTTOM + 18,
                          binarySize(static_cast<std::uint64_t>(
                              std::ldexp(1.0, static_cast<int>(s.log2Min) + i))),
                          "text-anchor=\"middle\"");
    }
    out += textAt((LEFT + RIGHT) / 2, BOTTOM + 38, "Size of each thread's buffers (binary units)",
                  "text-anchor=\"middle\" font-size=\"12\"");
    if (bandwidth) {
        // Walks 1, 2 and 5 in each decade, from the one holding gbMin: for limits 20 and 200 it
        // skips 10 and draws 20, 50, 100 and 200. The factors just off 1 let a limit count as
        // reached despite floating-point rounding.
        for (double decade = decadeOf(s.gbMin); decade <= s.gbMax * 1.000001; decade *= 10) {
            for (double step : {1.0, 2.0, 5.0}) {
                const double gb = decade * step;
                if (gb < s.gbMin * 0.999999 || gb > s.gbMax * 1.000001) continue;
                const double y = s.yBandwidth(gb);
                out += lineAt(LEFT, y, RIGHT, y,
                              step == 1.0 ? "stroke=\"#dcdcdc\"" : "stroke=\"#efefef\"");
                char text[32];
                std::snprintf(text, sizeof text, "%g", gb);
                out += textAt(LEFT - 8, y + 4, text, "text-anchor=\"end\"");
            }
        }
        out += "<text transform=\"translate(22 " + number((TOP + BOTTOM) / 2) +
               ") rotate(-90)\" text-anchor=\"middle\" font-size=\"12\">GB / sec., logarithmic "
               "(1 GB = 1,048,576,000 bytes)</text>\n";
    }
    if (s.latency) {
        for (double decade = decadeOf(s.nsMin); decade <= s.nsMax * 1.000001; decade *= 10) {
            for (double step : {1.0, 2.0, 5.0}) {
                const double ns = decade * step;
                if (ns < s.nsMin * 0.999999 || ns > s.nsMax * 1.000001) continue;
                const double y = s.yLatency(ns);
                out += lineAt(RIGHT, y, RIGHT + 5, y, "stroke=\"#333\"");
                char text[32];
                std::snprintf(text, sizeof text, "%g", ns);
                out += textAt(RIGHT + 8, y + 4, text, "text-anchor=\"start\"");
            }
        }
        out += "<text transform=\"translate(" + number(CHART_WIDTH - 20) + " " +
               number((TOP + BOTTOM) / 2) +
               ") rotate(90)\" text-anchor=\"middle\" font-size=\"12\">Latency, ns per load "
               "(logarithmic)</text>\n";
    }
    out += "<rect x=\"" + number(LEFT) + "\" y=\"" + number(TOP) + "\" width=\"" +
           number(RIGHT - LEFT) + "\" height=\"" + number(BOTTOM - TOP) +
           "\" fill=\"none\" stroke=\"#333\"/>\n</g>\n";
    return out;
}

// Every other stretch between cache lines lightly shaded, main memory
// beyond the last one named, or beyond the measured edge where there is
// one, so that where each level ends shows at a glance.
std::string levelBands(const Chart& chart, const Scales& s) {
    std::uint64_t largest = 0;
    for (const ChartCache& cache : chart.caches) largest = std::max(largest, cache.bytes);
    if (largest == 0) return "";
    // `largest` is above zero here, so x() gets a size with a finite logarithm either way.
    const double memoryFrom =
        s.x(static_cast<double>(chart.memoryFrom ? chart.memoryFrom : largest));
    const bool memoryShown = memoryFrom > LEFT && memoryFrom < RIGHT;
    std::vector<double> edges;
    if (memoryShown) edges.push_back(memoryFrom);
    for (const ChartCache& cache : chart.caches) {
        // Where the chart names no edge, memoryFrom is the largest cache's own position and
        // already in the list; the last test below then also keeps that cache from being added
        // twice.
        const double x = s.x(static_cast<double>(cache.bytes));
        // A cache at or past the measured edge is main memory to these
        // curves; one a sliver before it would leave a stripe of no use.
        if (cache.bytes == 0 || x <= LEFT || x >= RIGHT || (memoryShown && x > memoryFrom - 6))
            continue;
        edges.push_back(x);
    }
    if (edges.empty()) return "";
    std::sort(edges.begin(), edges.end());
    // The frame's sides go in after the sort, so that each neighbouring pair bounds a stretch.
    // Edges at 200, 400 and 700 become 78, 200, 400, 700, 882, and the loop shades 700 to 882,
    // then 200 to 400.
    edges.insert(edges.begin(), LEFT);
    edges.push_back(RIGHT);
    std::string out = "<g class=\"bands\" data-memory-from=\"" +
                      std::to_string(chart.memoryFrom ? chart.memoryFrom : largest) + "\">\n";
    // Shaded from the end: main memory is always one of the shaded stretches.
    for (std::size_t end = edges.size() - 1; end >= 1; end = end >= 2 ? end - 2 : 0) {
        // `end` is unsigned, so the loop's step goes to 0 instead of wrapping round when fewer
        // than two edges remain.
        const double from = edges[end - 1], width = edges[end] - from;
        out += "<rect x=\"" + number(from) + "\" y=\"" + number(TOP) + "\" width=\"" +
               number(width) + "\" height=\"" + number(BOTTOM - TOP) + "\" fill=\"#f2f2f2\"/>\n";
    }
    const std::string label = "main memory";
    // The label needs 11 * 6.6 + 12 = 84.6 pixels; a narrower stretch is shaded without it.
    if (memoryShown && RIGHT - memoryFrom > static_cast<double>(label.size()) * CHAR_WIDTH + 12)
        out += textAt((memoryFrom + RIGHT) / 2, BOTTOM - 10, label,
                      "class=\"memory\" text-anchor=\"middle\" font-size=\"12\" fill=\"#555\"");
    return out + "</g>\n";
}

// Cache lines with their labels above the plot, staggered into rows where
// two labels would touch.
std::string cacheMarkers(const Chart& chart, const Scales& s) {
    std::string out = "<g class=\"caches\" font-size=\"11\" fill=\"#555\">\n";
    // The right end of the last label in each row. A label takes the lowest row where it starts at
    // least 8 pixels after that end. Only the last end is kept, so a cache listed after a larger
    // one may go a row higher even if there was room to its left.
    std::vector<double> rowEnds;
    for (const ChartCache& cache : chart.caches) {
        if (cache.bytes == 0) continue;
        const double x = s.x(static_cast<double>(cache.bytes));
        if (x < LEFT || x > RIGHT) continue;
        const double width = static_cast<double>(cache.label.size()) * CHAR_WIDTH;
        // Centred on the line, but pulled left where it would run past RIGHT. The text is later
        // centred on start + width / 2, so it follows the shift while the line stays at x.
        const double start = std::min(x - width / 2, RIGHT - width);
        std::size_t row = 0;
        while (row < rowEnds.size() && rowEnds[row] + 8 > start) ++row;
        if (row == rowEnds.size()) rowEnds.push_back(0);
        rowEnds[row] = start + width;
        const double y = TOP - 8 - static_cast<double>(row) * 14;
        out += "<g class=\"cache\" data-bytes=\"" + std::to_string(cache.bytes) + "\">" +
               lineAt(x, y + 3, x, BOTTOM, "stroke=\"#777\" stroke-dasharray=\"5 4\"") +
               textAt(start + width / 2, y, cache.label, "text-anchor=\"middle\"") + "</g>\n";
    }
    return out + "</g>\n";
}

// The range of the cycles behind each point, as a band around the line,
// where it is wider than the line itself; empty elsewhere.
std::string spreadBand(const ChartSeries& series, const Scales& s, const char* colour) {
    // `upper` grows at its end and `lower` at its front, so with points in ascending size the
    // joined list runs along the top from left to right and back along the bottom, one closed
    // outline.
    std::string upper, lower;
    double widest = 0;
    for (const ChartPoint& p : series.points) {
        if (p.bytes == 0 || p.low <= 0 || p.high < p.low) continue;
        const double x = s.x(static_cast<double>(p.bytes));
        const double top = s.y(series.axis, p.high), bottom = s.y(series.axis, p.low);
        widest = std::max(widest, bottom - top);
        upper += number(x) + "," + number(top) + " ";
        lower = number(x) + "," + number(bottom) + " " + lower;
    }
    if (widest <= 2) return "";
    return std::string("<polygon class=\"spread\" points=\"") + upper + lower + "\" fill=\"" +
           colour + "\" fill-opacity=\"0.18\" stroke=\"none\"/>\n";
}

// Each series becomes a group of band, line and markers, so the markers are painted over the line.
// They gather in a string of their own because the polyline's points attribute has to be finished
// first.
std::string seriesLines(const Chart& chart, const Scales& s) {
    std::string out;
    for (std::size_t i = 0; i < chart.series.size(); ++i) {
        const ChartSeries& series = chart.series[i];
        const int style = static_cast<int>(i % STYLES);
        const char* colour = COLOURS[style];
        out += "<g class=\"series\" data-label=\"" + escaped(series.label) + "\">\n" +
               spreadBand(series, s, colour) + "<polyline points=\"";
        std::string markers;
        for (const ChartPoint& p : series.points) {
            // A bandwidth of zero stays in the curve, drawn on the bottom edge by yBandwidth. A
            // latency of zero or less is left out, and the line joins its neighbours.
            if (p.bytes == 0 || (series.axis == ChartAxis::Latency && p.value <= 0)) continue;
            const double x = s.x(static_cast<double>(p.bytes));
            const double y = s.y(series.axis, p.value);
            out += number(x) + "," + number(y) + " ";
            // Takes the series index and not `style`: colours repeat after 6 series and shapes
            // after 4, so the pair repeats only after 12. Series 6 has the first colour again but
            // shape 6 % 4 = 2. legend() must pass the same index.
            markers += marker(static_cast<int>(i), x, y, colour) + "\n";
        }
        out += "\" fill=\"none\" stroke=\"";
        out += colour;
        out += "\" stroke-width=\"2\" stroke-linejoin=\"round\"";
        if (*DASHES[style]) out += std::string(" stroke-dasharray=\"") + DASHES[style] + "\"";
        out += "/>\n" + markers + "</g>\n";
    }
    return out;
}

// The measured edges: a mark on the size axis in the series' colour, and
// for the step to main memory a dotted line from the curve's point down to
// it, its label written upwards beside it; labels close together move apart.
std::string edgeMarks(const Chart& chart, const Scales& s) {
    // `edge` points into chart.edges, so a Mark is good only while the chart is alive and
    // unchanged.
    struct Mark {
        const ChartEdge* edge;
        double x, y;
        const char* colour;
    };
    std::vector<Mark> marks;
    for (const ChartEdge& edge : chart.edges) {
        // The series number is an index into chart.series just below, so it is checked first.
        if (edge.series >= chart.series.size() || edge.bytes == 0) continue;
        const ChartSeries& series = chart.series[edge.series];
        const double x = s.x(static_cast<double>(edge.bytes));
        if (x < LEFT || x > RIGHT) continue;
        // Kept when the curve has no point above zero of exactly this size; a memory edge's dotted
        // line then starts near the top of the plot.
        double y = TOP;
        for (const ChartPoint& p : series.points)
            if (p.bytes == edge.bytes && p.value > 0) y = s.y(series.axis, p.value);
        marks.push_back({&edge, x, y, COLOURS[edge.series % STYLES]});
    }
    if (marks.empty()) return "";
    // Labels are only moved to the right below, so the marks must come from left to right. Marks
    // at the same place keep the chart's order.
    std::stable_sort(marks.begin(), marks.end(),
                     [](const Mark& a, const Mark& b) { return a.x < b.x; });
    std::string out = "<g class=\"edges\" font-size=\"10\">\n";
    // The baseline of a label turned upwards: its glyphs lie to its left.
    double labelX = LEFT - 100;
    for (const Mark& mark : marks) {
        const double height = mark.edge->memory ? 8 : 6;
        out += "<g class=\"edge\" data-series=\"" + std::to_string(mark.edge->series) +
               "\" data-bytes=\"" + std::to_string(mark.edge->bytes) + "\"><title>" +
               escaped(mark.edge->label) + "</title>";
        if (mark.edge->memory) {
            // 11 pixels right of the mark, or 12 right of the previous label where that is
            // further: marks at 500 and 505 get labels at 511 and 523. The starting value lies too
            // far left to move the first label, and the cap keeps baselines inside the frame.
            labelX = std::min(std::max(mark.x + 11, labelX + 12), RIGHT - 3);
            // Starts 5 pixels under the point to clear its marker, but never below the axis.
            out += lineAt(mark.x, std::min(mark.y + 5, BOTTOM), mark.x, BOTTOM,
                          std::string("stroke=\"") + mark.colour +
                              "\" stroke-width=\"1.2\" stroke-dasharray=\"2 3\"") +
                   "<text transform=\"translate(" + number(labelX) + " " + number(BOTTOM - 11) +
                   ") rotate(-90)\" fill=\"" + mark.colour +
                   "\" stroke=\"white\" stroke-width=\"3\" stroke-linejoin=\"round\" "
                   "paint-order=\"stroke\">" +
                   escaped(mark.edge->label) + "</text>";
        }
        out += "<path d=\"M" + number(mark.x) + " " + number(BOTTOM - height) + "L" +
               number(mark.x + height / 2) + " " + number(BOTTOM) + "L" +
               number(mark.x - height / 2) + " " + number(BOTTOM) + "Z\" fill=\"" + mark.colour +
               "\"/></g>\n";
    }
    return out + "</g>\n";
}

// Below the axis title, as many entries a row as fit; returns the rows used.
std::string legend(const Chart& chart, int& rows) {
    std::string out = "<g class=\"legend\" font-size=\"12\" fill=\"#222\">\n";
    double x = LEFT;
    double y = BOTTOM + 64;
    rows = chart.series.empty() ? 0 : 1;
    for (std::size_t i = 0; i < chart.series.size(); ++i) {
        const ChartSeries& series = chart.series[i];
        const std::string label =
            series.axis == ChartAxis::Latency ? series.label + " (right axis)" : series.label;
        // 44 holds the 36-pixel line sample and a gap, and 24 parts the entry from the next. A
        // label of 20 characters takes 208, so three fit in a row; a fourth would end at 910, past
        // 882, and wraps.
        const double width = 44 + static_cast<double>(label.size()) * 7.0 + 24;
        // The second test keeps an entry wider than the whole row where it is, instead of leaving
        // an empty row before it.
        if (x + width > RIGHT && x > LEFT) {
            x = LEFT;
            y += LEGEND_ROW;
            ++rows;
        }
        const int style = static_cast<int>(i % STYLES);
        std::string attributes =
            std::string("stroke=\"") + COLOURS[style] + "\" stroke-width=\"2\"";
        if (*DASHES[style])
            attributes += std::string(" stroke-dasharray=\"") + DASHES[style] + "\"";
        out += lineAt(x, y - 4, x + 36, y - 4, attributes);
        out += marker(static_cast<int>(i), x + 18, y - 4, COLOURS[style]) + "\n";
        out += textAt(x + 44, y, label, "");
        x += width;
    }
    return out + "</g>\n";
}

}  // namespace

std::string binarySize(std::uint64_t bytes) {
    static const char* const UNITS[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes);
    int unit = 0;
    // TiB is the last unit, so larger sizes just get a bigger number.
    while (value >= 1024 && unit < 4) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    // Near a whole number the decimal is dropped: 9.02 MiB reads "9 MiB", while 1536 bytes reads
    // "1.5 KiB".
    if (std::fabs(value - std::round(value)) < 0.05)
        std::snprintf(text, sizeof text, "%.0f %s", value, UNITS[unit]);
    else
        std::snprintf(text, sizeof text, "%.1f %s", value, UNITS[unit]);
    return text;
}

std::string chartSvg(const Chart& chart) {
    const Scales scales = scalesFor(chart);
    // Taken from the series and not from their points, so a bandwidth series without points still
    // gets its axis, from 1 to 10.
    bool bandwidth = false;
    for (const ChartSeries& series : chart.series)
        bandwidth = bandwidth || series.axis == ChartAxis::Bandwidth;
    int legendRows = 0;
    // Has to run before the height is worked out, as it fills legendRows, though its text is
    // joined last.
    const std::string key = legend(chart, legendRows);
    // CHART_HEIGHT already has room for one row, so three rows give 600 + 2 * 20 = 640.
    const int height = CHART_HEIGHT + std::max(0, legendRows - 1) * static_cast<int>(LEGEND_ROW);

    std::string svg = opening(CHART_WIDTH, height, LEFT, chart.title, chart.subtitle);
    svg += levelBands(chart, scales);
    svg += axes(scales, bandwidth);
    svg += cacheMarkers(chart, scales);
    svg += seriesLines(chart, scales);
    svg += edgeMarks(chart, scales);
    svg += key;
    return svg + "</svg>\n";
}
