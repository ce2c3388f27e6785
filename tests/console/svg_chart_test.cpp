#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "console/report/svg_chart.h"

namespace {

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

Chart twoSeries() {
    Chart chart;
    chart.title = "Fill & copy <by size>";
    chart.subtitle = "a \"test\" machine";
    ChartSeries fill{"Fill Memory, 1 thread", ChartAxis::Bandwidth, {}};
    ChartSeries latency{"Latency, 1 thread", ChartAxis::Latency, {}};
    for (std::uint64_t bytes = 4096; bytes <= (1u << 30); bytes *= 2) {
        fill.points.push_back({bytes, 30.0 - static_cast<double>(fill.points.size())});
        latency.points.push_back({bytes, 1.5 + static_cast<double>(latency.points.size()) * 5});
    }
    chart.series = {fill, latency};
    chart.caches = {{"L1d 32 KiB", 32768}, {"L2 1 MiB", 1 << 20}, {"L3 36 MiB", 36u << 20}};
    return chart;
}

TEST(SvgChart, AWideSpreadIsABandAroundItsLineAndANarrowOneIsNot) {
    Chart chart = twoSeries();
    // Fill's cycles ranged from half to one and a half of each figure; latency's not at all.
    for (ChartPoint& p : chart.series[0].points) {
        p.low = p.value * 0.5;
        p.high = p.value * 1.5;
    }
    for (ChartPoint& p : chart.series[1].points) p.low = p.high = p.value;
    const std::string svg = chartSvg(chart);
    EXPECT_EQ(count(svg, "<polygon class=\"spread\""), 1u);
    const auto band = svg.find("<polygon class=\"spread\"");
    EXPECT_LT(svg.rfind("data-label=\"Fill Memory, 1 thread\"", band), band)
        << "inside fill's group";
    // Each point twice: along the top, then back along the bottom.
    const auto end = svg.find('"', svg.find("points=\"", band) + 8);
    const std::string points = svg.substr(svg.find("points=\"", band) + 8, end);
    EXPECT_EQ(count(points.substr(0, points.find('"')), ","), 2 * chart.series[0].points.size());
    // No spread known: no band.
    EXPECT_EQ(count(chartSvg(twoSeries()), "class=\"spread\""), 0u);
}

TEST(SvgChart, HoldsEverySeriesPointAndCacheMarker) {
    const std::string svg = chartSvg(twoSeries());
    EXPECT_EQ(count(svg, "<g class=\"series\""), 2u);
    EXPECT_EQ(count(svg, "<polyline"), 2u);
    // 19 sizes from 4 KiB to 1 GiB in each series.
    std::smatch points;
    const std::regex polyline("<polyline points=\"([^\"]*)\"");
    std::string rest = svg;
    int lines = 0;
    while (std::regex_search(rest, points, polyline)) {
        EXPECT_EQ(count(points[1].str(), ","), 19u);
        rest = points.suffix();
        ++lines;
    }
    EXPECT_EQ(lines, 2);
    for (const char* bytes :
         {"data-bytes=\"32768\"", "data-bytes=\"1048576\"", "data-bytes=\"37748736\""})
        EXPECT_EQ(count(svg, bytes), 1u) << bytes;
    EXPECT_NE(svg.find("Latency, 1 thread (right axis)"), std::string::npos);
}

TEST(SvgChart, EscapesTextAndNamesItsAxes) {
    const std::string svg = chartSvg(twoSeries());
    EXPECT_NE(svg.find("Fill &amp; copy &lt;by size&gt;"), std::string::npos);
    EXPECT_NE(svg.find("a &quot;test&quot; machine"), std::string::npos);
    EXPECT_NE(svg.find(">4 KiB<"), std::string::npos);
    EXPECT_NE(svg.find(">1 GiB<"), std::string::npos);
    EXPECT_NE(svg.find("GB / sec."), std::string::npos);
    EXPECT_NE(svg.find("Latency, ns per load"), std::string::npos);
}

TEST(SvgChart, ShadesEveryOtherLevelWithMainMemoryBeyondTheLast) {
    const std::string svg = chartSvg(twoSeries());
    // Three caches: L1, L2, L3 and main memory stretches, the last and the second shaded.
    EXPECT_EQ(count(svg, "fill=\"#f2f2f2\""), 2u);
    EXPECT_NE(svg.find(">main memory<"), std::string::npos);
    Chart none = twoSeries();
    none.caches.clear();
    EXPECT_EQ(chartSvg(none).find("main memory"), std::string::npos);
    // Sizes that end before the last level: what lies beyond the L2 is no main memory.
    Chart small = twoSeries();
    for (ChartSeries& series : small.series) series.points.resize(6);  // up to 128 KiB
    small.caches = {{"L1d 32 KiB", 32768}, {"L3 36 MiB", 36u << 20}};
    EXPECT_EQ(chartSvg(small).find("main memory"), std::string::npos);
}

TEST(SvgChart, WithoutLatencyThereIsNoRightAxis) {
    Chart chart = twoSeries();
    chart.series.pop_back();
    EXPECT_EQ(chartSvg(chart).find("ns per load"), std::string::npos);
}

TEST(SvgChart, CacheLabelsThatWouldTouchGoToSeparateRows) {
    Chart chart = twoSeries();
    chart.caches = {{"L2 1 MiB per core", 1 << 20}, {"L2 again 1.1 MiB", 1153434}};
    const std::string svg = chartSvg(chart);
    std::smatch label;
    const std::regex cacheText(
        "<g class=\"cache\"[^>]*><line[^>]*/>\\s*<text x=\"[^\"]*\" y=\"([^\"]*)\"");
    std::vector<std::string> rows;
    for (std::string rest = svg; std::regex_search(rest, label, cacheText); rest = label.suffix())
        rows.push_back(label[1]);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0], rows[1]);
}

TEST(BinarySize, WholeAndFractionalUnits) {
    EXPECT_EQ(binarySize(512), "512 bytes");
    EXPECT_EQ(binarySize(4096), "4 KiB");
    EXPECT_EQ(binarySize(1536 * 1024), "1.5 MiB");
    EXPECT_EQ(binarySize(37486592), "35.8 MiB");
    EXPECT_EQ(binarySize(1ull << 30), "1 GiB");
}

}  // namespace

namespace {

// One core's figures and a team's, tens of times larger, each keep their
// own height: the axis is logarithmic, ten a decade apart.
TEST(SvgChart, BandwidthTicksRunByDecadesFromTheLowestToTheHighestFigure) {
    Chart chart;
    chart.series = {{"One", ChartAxis::Bandwidth, {{4096, 3.2}, {8192, 240}}},
                    {"Two", ChartAxis::Latency, {{4096, 2.5}, {8192, 130}}}};
    const std::string svg = chartSvg(chart);
    for (const char* tick : {">2<", ">5<", ">10<", ">100<", ">200<", ">500<"})
        EXPECT_NE(svg.find(tick), std::string::npos) << tick;
    EXPECT_EQ(svg.find(">1000<"), std::string::npos);
    // The latency axis runs 2 to 200 ns the same way: no tick at 4 or 40.
    EXPECT_EQ(svg.find(">4<"), std::string::npos);
    EXPECT_EQ(svg.find(">40<"), std::string::npos);
    EXPECT_NE(svg.find("logarithmic"), std::string::npos);
}

}  // namespace

namespace {

// The x of each point of the series at `index`, as its polyline draws it.
std::vector<double> pointXs(const std::string& svg, std::size_t index) {
    std::smatch found;
    const std::regex polyline("<polyline points=\"([^\"]*)\"");
    std::string rest = svg;
    for (std::size_t i = 0; std::regex_search(rest, found, polyline); ++i, rest = found.suffix()) {
        if (i != index) continue;
        std::vector<double> xs;
        std::istringstream points(found[1].str());
        for (std::string pair; points >> pair;) xs.push_back(std::stod(pair));
        return xs;
    }
    return {};
}

// The x of every shaded band's left side, in the order drawn.
std::vector<double> bandStarts(const std::string& svg) {
    std::vector<double> starts;
    std::smatch found;
    const std::regex rect("<rect x=\"([^\"]*)\"[^>]*fill=\"#f2f2f2\"");
    for (std::string rest = svg; std::regex_search(rest, found, rect); rest = found.suffix())
        starts.push_back(std::stod(found[1].str()));
    return starts;
}

// Sizes of twoSeries(): 4 KiB doubling up to 1 GiB, so 2^n bytes is point n - 12.
constexpr std::size_t pointOf(int log2Bytes) { return static_cast<std::size_t>(log2Bytes - 12); }

// Every edge a mark on the size axis at its point's x, in its series'
// colour, named in its tooltip; the step to main memory also a line and a
// label.
TEST(SvgChart, AMeasuredEdgeIsMarkedAtItsPointInItsSeriesColour) {
    Chart chart = twoSeries();
    chart.edges = {{0, 1u << 23, "measured: 1 thread fill 8 MiB", true},
                   {1, 1u << 20, "measured: 1 thread latency 1 MiB", false},
                   {7, 1u << 20, "of no series", true}};
    const std::string svg = chartSvg(chart);
    const struct {
        std::size_t series;
        int log2Bytes;
        const char* colour;
        const char* label;
        bool memory;
    } marks[] = {{0, 23, "#08306b", "measured: 1 thread fill 8 MiB", true},
                 {1, 20, "#e6550d", "measured: 1 thread latency 1 MiB", false}};
    EXPECT_EQ(count(svg, "<g class=\"edge\""), 2u) << "the edge of no series is left out";
    for (const auto& mark : marks) {
        const std::string head = "<g class=\"edge\" data-series=\"" + std::to_string(mark.series) +
                                 "\" data-bytes=\"" + std::to_string(1ull << mark.log2Bytes) +
                                 "\">";
        const auto at = svg.find(head);
        ASSERT_NE(at, std::string::npos) << head;
        const std::string group = svg.substr(at, svg.find("</g>", at) - at);
        const double x = pointXs(svg, mark.series)[pointOf(mark.log2Bytes)];
        std::smatch found;
        ASSERT_TRUE(std::regex_search(group, found, std::regex("<path d=\"M([^ ]*) ")));
        EXPECT_NEAR(std::stod(found[1].str()), x, 0.11) << "the axis mark";
        EXPECT_NE(group.find(std::string("fill=\"") + mark.colour + "\"/>"), std::string::npos)
            << group;
        EXPECT_NE(group.find(std::string("<title>") + mark.label + "</title>"), std::string::npos);
        EXPECT_EQ(std::regex_search(group, found, std::regex("<line x1=\"([^\"]*)\"")),
                  mark.memory);
        if (!mark.memory) {
            EXPECT_EQ(group.find("<text"), std::string::npos) << group;
            continue;
        }
        EXPECT_NEAR(std::stod(found[1].str()), x, 0.11) << "the line down from the point";
        EXPECT_NE(group.find(std::string("stroke=\"") + mark.colour), std::string::npos) << group;
        EXPECT_NE(group.find(std::string("fill=\"") + mark.colour + "\" stroke=\"white\""),
                  std::string::npos)
            << "the label in the series' colour: " << group;
        EXPECT_NE(group.find(std::string(">") + mark.label + "</text>"), std::string::npos);
    }
}

TEST(SvgChart, MainMemoryStartsAtTheMeasuredEdgeWhenThereIsOne) {
    const struct {
        std::uint64_t memoryFrom;
        int startLog2;  // 0: the reported L3's line
        std::size_t bands;
    } cases[] = {
        {0, 0, 2},          // L1, L2, L3, memory: the memory and L2 stretches shaded
        {1u << 28, 28, 3},  // past the L3: the stretch from it to the edge is a level of its own
        {1u << 23, 23, 2},  // before the L3: the L3 is inside main memory
        {36u << 20, 0, 2},  // on the L3 itself
    };
    for (const auto& c : cases) {
        Chart chart = twoSeries();
        chart.memoryFrom = c.memoryFrom;
        const std::string svg = chartSvg(chart);
        const std::vector<double> starts = bandStarts(svg);
        ASSERT_EQ(starts.size(), c.bands) << c.memoryFrom;
        double expected = 0;
        if (c.startLog2) {
            expected = pointXs(svg, 0)[pointOf(c.startLog2)];
        } else {
            std::smatch line;
            ASSERT_TRUE(std::regex_search(
                svg, line, std::regex("data-bytes=\"37748736\"><line x1=\"([^\"]*)\"")));
            expected = std::stod(line[1].str());
        }
        EXPECT_NEAR(starts.front(), expected, 0.11) << c.memoryFrom;
        std::smatch label;
        ASSERT_TRUE(
            std::regex_search(svg, label, std::regex("<text x=\"([^\"]*)\"[^>]*class=\"memory\"")));
        EXPECT_NEAR(std::stod(label[1].str()), (expected + CHART_WIDTH - 78) / 2, 0.11);
    }
}

}  // namespace
