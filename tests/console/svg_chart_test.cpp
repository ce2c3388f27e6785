#include <gtest/gtest.h>

#include <regex>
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
