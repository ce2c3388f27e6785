// Measured cache edges on curves with known steps: the line that says where
// they disagree with the reported last level, and the chart's marks and
// main-memory band.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/report/sweep_chart.h"
#include "console/report/sweep_report.h"
#include "console/sweep/sweep_sizes.h"
#include "tests/console/console_fakes.h"

namespace {

constexpr std::uint64_t KiB = 1024, MiB = 1024 * KiB, GiB = 1024 * MiB;

struct Level {
    std::uint64_t upTo;  // each buffer's size at which the level ends
    double value;        // GB / sec. of the dialog's GB, or ns a load
};

// A sweep from 4 KiB to 1 GiB whose figures keep to each level, with a
// wiggle of a few percent; the last level goes on to the end.
SweepResult staircase(const char* test, int threads, const std::vector<Level>& levels) {
    SweepResult result{{findTest(test), {std::vector<int>(threads, -1)}}, "words", {}};
    const double unit = result.series.test->measure == Measure::Latency ? 1 : SWEEP_GB_BYTES;
    int n = 0;
    for (std::uint64_t bytes : sweepSizes(4 * KiB, GiB)) {
        std::size_t level = 0;
        while (level + 1 < levels.size() && bytes > levels[level].upTo) ++level;
        const double value = levels[level].value * unit * (1 + 0.03 * ((n++ % 3) - 1));
        result.points.push_back({bytes, value, value * 0.97, value * 1.03});
    }
    return result;
}

// fixedFacts(): L1d 32 KiB, L2 1 MiB, one L3 of 32 MiB. Here one core's
// chase leaves its cache at 4 MiB, its fill at 9 MiB, copy's two buffers at
// half that each; 15 threads together hold far more than one L3 (a guest
// whose CPUs span several), their L2 step is found past the L2's size (two
// of their buffers' sizes: each thread in its own L2, then in the shared
// level), and they step once more within main memory.
std::vector<SweepResult> spreadGuest() {
    return {
        staircase("fill", 1, {{32 * KiB, 200}, {MiB, 100}, {9 * MiB, 60}, {0, 15}}),
        staircase("fill", 15,
                  {{32 * KiB, 3000}, {2 * MiB, 1500}, {20 * MiB, 800}, {300 * MiB, 120}, {0, 60}}),
        staircase("latency", 1, {{32 * KiB, 1.3}, {MiB, 4}, {4 * MiB, 17}, {0, 128}}),
        staircase("copy", 1, {{16 * KiB, 150}, {MiB / 2, 80}, {9 * MiB / 2, 45}, {0, 12}})};
}

TEST(SweepEdges, SayWhereTheyDisagreeWithTheReportedLastLevel) {
    const struct {
        const char* name;
        std::vector<SweepResult> results;
        std::string line;  // the third line, "" for none
    } cases[] = {
        {"guest", spreadGuest(),
         "Reported L3 32 MiB shared; measured: one core leaves its cache at about 4.8 MiB, the "
         "15-thread team at about 22.6 MiB a thread (339.4 MiB in all): these CPUs span more than "
         "one L3, and one core gets less of it than reported."},
        // Without a chase, one core's bandwidth curves: fill's and copy's buffers alike.
        {"bandwidth alone",
         {spreadGuest()[0], spreadGuest()[1], spreadGuest()[3]},
         "Reported L3 32 MiB shared; measured: one core leaves its cache at about 9.5 MiB, the "
         "15-thread team at about 22.6 MiB a thread (339.4 MiB in all): these CPUs span more than "
         "one L3, and one core gets less of it than reported."},
        {"a team alone",
         {spreadGuest()[1]},
         "Reported L3 32 MiB shared; measured: the 15-thread team at about 22.6 MiB a thread "
         "(339.4 MiB in all): these CPUs span more than one L3."},
        // A chase that meets main memory just past the L2: one core holds
        // little of the L3 (its host's other guests hold the rest).
        {"a core with little of the L3",
         {staircase("latency", 1, {{32 * KiB, 1.3}, {768 * KiB, 4.3}, {1536 * KiB, 12}, {0, 185}})},
         "Reported L3 32 MiB shared; measured: one core leaves its cache at about 1.7 MiB: one "
         "core gets less of it than reported."},
        // One core and four threads fill the one L3 as reported.
        {"agreeing",
         {staircase("fill", 1, {{32 * KiB, 200}, {MiB, 100}, {32 * MiB, 60}, {0, 15}}),
          staircase("fill", 4, {{32 * KiB, 800}, {MiB, 400}, {8 * MiB, 200}, {0, 40}})},
         ""},
        // Steps at the L1 and the L2 only: nothing about the last level.
        {"caches below the last",
         {staircase("fill", 1, {{32 * KiB, 200}, {MiB, 100}, {0, 60}})},
         ""},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> lines = edgeLines(c.results, fixedFacts().caches);
        ASSERT_GE(lines.size(), 2u) << c.name;
        EXPECT_EQ(lines[0].rfind("Measured edges (where the curves step): ", 0), 0u) << c.name;
        EXPECT_EQ(lines[1], "Reported caches: L1d 32 KiB, L2 1 MiB, L3 32 MiB.") << c.name;
        EXPECT_EQ(lines.size() > 2 ? lines[2] : "", c.line) << c.name;
    }
    // Caches unknown: the edges alone, nothing to disagree with.
    const std::vector<std::string> unknown = edgeLines(spreadGuest(), {});
    ASSERT_EQ(unknown.size(), 2u);
    EXPECT_EQ(unknown[1], "Reported caches: none.");
}

TEST(SweepEdges, MainMemoryIsPastTheLastCurveToLeaveItsCache) {
    const std::vector<SweepResult> results = spreadGuest();
    const Chart chart = sweepChart(results, fixedFacts(), "quillory 1.2");
    // Every curve's steps, each at the first size past it, labelled; the
    // team's fill steps four times.
    ASSERT_EQ(chart.edges.size(), 13u);
    std::vector<std::string> labels;
    for (const ChartEdge& edge : chart.edges) {
        labels.push_back(edge.label);
        const auto& points = results[edge.series].points;
        const auto past = std::find_if(points.begin(), points.end(),
                                       [&](const SweepPoint& p) { return p.bytes == edge.bytes; });
        ASSERT_NE(past, points.end()) << edge.label << ": the edge is one of its curve's sizes";
        ASSERT_NE(past, points.begin());
    }
    for (const char* label :
         {"measured: 15 threads fill 2.4 MiB", "measured: 15 threads fill 304.4 MiB"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
    // Each curve's step to main memory: its steepest past the L2, neither
    // the team's L2 step nor its later one within main memory.
    std::vector<std::string> memory;
    for (const ChartEdge& edge : chart.edges)
        if (edge.memory) memory.push_back(edge.label);
    const std::vector<std::string> steps{
        "measured: 1 thread fill 9.5 MiB", "measured: 15 threads fill 22.6 MiB",
        "measured: 1 thread latency 4.8 MiB", "measured: 1 thread copy 4.8 MiB"};
    EXPECT_EQ(memory, steps);
    // The team's fill in its caches stays out of the band; beyond it, it is
    // main memory, its later step included.
    const std::vector<std::uint64_t> sizes = sweepSizes(4 * KiB, GiB);
    EXPECT_EQ(chart.memoryFrom, *std::upper_bound(sizes.begin(), sizes.end(), 20 * MiB));
    for (const SweepPoint& p : results[1].points)
        EXPECT_EQ(p.value / SWEEP_GB_BYTES > 400, p.bytes < chart.memoryFrom) << p.bytes;
    // A sweep that never leaves the L2: no edge of main memory, the band as reported.
    const std::vector<SweepResult> small{
        staircase("fill", 1, {{32 * KiB, 200}, {MiB, 100}, {0, 60}})};
    EXPECT_EQ(sweepChart(small, fixedFacts(), "").memoryFrom, 0u);
}

}  // namespace
