/*
 * Drives whole command lines through parsing and a sweep on a fake probe, then checks the exit
 * code, the lines on both output streams, the records and the chart. The fixture's run() parses
 * for a machine of four CPUs and hands the plan to runSweep. The fake's figures follow from size,
 * threads and chase, so expected text can be worked out by hand. Probe and output live as long as
 * the test, so a second run adds to what the first left unless the test resets them. Plain TESTs
 * check the series plan, the table and the chart directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "console/sys/interrupt.h"
#include "console/report/sweep_chart.h"
#include "console/sweep/sweep_run.h"
#include "console/sweep/sweep_sizes.h"
#include "tests/console/console_fakes.h"
#include "tests/console/sweep_fakes.h"
#include "tests/console/tool_run_fixture.h"

namespace {

constexpr std::uint64_t KiB = 1024;

// A stop requested through the fake probe is held outside the fixture, so it is cleared on both
// sides of a test; left set, it would reach into the next one.
class SweepRun : public ::testing::Test {
protected:
    void SetUp() override { clearInterrupt(); }
    void TearDown() override {
        clearInterrupt();
        // Only tempChart() sets the path, so tests that plot nothing have nothing to remove.
        if (!chartPath.empty()) std::remove(chartPath.c_str());
    }

    // Returns the exit code of the run. Lines are appended to output and points to the probe, on
    // top of those of any earlier run in the same test.
    int run(const std::vector<std::string>& args) {
        const PlanParse parsed = parsePlan(args, MachineView{fourCpus(), FEATURE_SSE2});
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void. A line that
        // does not parse is therefore reported, and its plan is still run.
        EXPECT_TRUE(parsed.ok) << parsed.error;
        SweepProgress progress(false);
        SweepTools tools{probe, progress, [] { return 0.0; }};
        ToolContext context{machine, output, "quillory", fixedFacts(), false};
        return runSweep(parsed.plan, tools, context);
    }

    // Matches a whole line of standard output, column padding included; standard error is not
    // searched.
    bool hasLine(const std::string& line) const {
        return std::find(output.outLines.begin(), output.outLines.end(), line) !=
               output.outLines.end();
    }

    // Remembers the path as well as returning it, so that TearDown can delete the file even when
    // an expectation fails.
    std::string tempChart() {
        chartPath = ::testing::TempDir() + "sweep_run_test.svg";
        return chartPath;
    }

    FakeProbe probe;
    SteadyMachine machine;
    CapturedOutput output;
    std::string chartPath;
};

TEST(SweepSeriesPlan, EachBandwidthTestOnEachTeamAndLatencyOnceUnbound) {
    // Both lists hold a duplicate: latency is named twice, and on four CPUs "all" and "4" are the
    // same team. Five series remain, tests in the order given and each test's teams together.
    const PlanParse parsed =
        parsePlan({"--sweep", "--test", "fill,latency,copy,latency", "--threads", "1,all,4"},
                  MachineView{fourCpus(), FEATURE_SSE2});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    const std::vector<SweepSeries> series = sweepSeries(parsed.plan);
    const struct {
        const char* test;
        std::vector<int> cpus;
    } want[] = {{"fill", {0}},
                {"fill", {0, 1, 2, 3}},
                {"latency", {-1}},
                {"copy", {0}},
                {"copy", {0, 1, 2, 3}}};
    // Must stop the test on a mismatch, since the loop indexes want by the series' count.
    ASSERT_EQ(series.size(), std::size(want));
    for (std::size_t i = 0; i < series.size(); ++i) {
        EXPECT_STREQ(series[i].test->name, want[i].test) << i;
        EXPECT_EQ(series[i].team.cpus, want[i].cpus) << i;
    }
}

// The fake gives 1 GB / sec. a KiB on one thread and 1 ns a KiB, so 4 KiB reads 4.00 and 4.0 ns.
// Its range is 2 % on either side: 3.92 to 4.08, which latency's single decimal shows as 3.9 to
// 4.1.
TEST_F(SweepRun, PrintsALineForEverySizeThenTheTable) {
    EXPECT_EQ(run({"--sweep", "4K:64K", "--test", "fill,latency"}), 0);
    const std::vector<std::uint64_t> sizes = sweepSizes(4 * KiB, 64 * KiB);
    ASSERT_EQ(probe.started.size(), 2u);
    EXPECT_EQ(probe.started[0].largest, 64 * KiB);
    EXPECT_EQ(probe.measured.size(), 2 * sizes.size());
    EXPECT_EQ(probe.finished, 2);
    // Lines of both series, then a title of two lines, a header and a row a
    // size, then the edges measured and the caches reported.
    ASSERT_EQ(output.outLines.size(), 2 * sizes.size() + 3 + sizes.size() + 2);
    // The median, and the range of the cycles behind it.
    EXPECT_EQ(output.outLines[0], "Fill Memory, 1 thread, 4 KiB: 4.00 GB / sec. (3.92 to 4.08)");
    EXPECT_EQ(output.outLines[sizes.size()],
              "Latency, 1 thread, 4 KiB: 4.0 ns a load (3.9 to 4.1)");
    // The header comes after both series' lines and the two title lines, hence the offset of 2.
    EXPECT_NE(output.outLines[2 * sizes.size() + 2].find("Fill 1T"), std::string::npos);
    EXPECT_TRUE(hasLine("    64 KiB       64.00     64.0 ns"));
    // The fake latency climbs all the way: one edge, beside the caches reported.
    EXPECT_EQ(output.outLines.back(), "Reported caches: L1d 32 KiB, L2 1 MiB, L3 32 MiB.");
}

// Without --test the sweep is of fill. The size asked for is each thread's, not divided among the
// team, so both series measure the same list and can share rows.
TEST_F(SweepRun, ASizeIsEachThreadsBuffersInATeamAsOnOneThread) {
    EXPECT_EQ(run({"--sweep", "4K:64K", "--threads", "1,all"}), 0);
    const std::vector<std::uint64_t> sizes = sweepSizes(4 * KiB, 64 * KiB);
    std::vector<std::uint64_t> twice = sizes;
    twice.insert(twice.end(), sizes.begin(), sizes.end());
    EXPECT_EQ(probe.measured, twice);
    // One size, one row of the table.
    EXPECT_EQ(output.outLines.back(), "    64 KiB       64.00      256.00") << "no edge, no line";
}

// A series of a test on the given CPUs, each entry one thread's.
SweepSeries seriesOf(const char* test, std::vector<int> cpus) {
    // Pages and chase order keep their defaults; the number of threads is the number of entries in
    // cpus.
    SweepSeries series;
    series.test = findTest(test);
    series.team.cpus = std::move(cpus);
    return series;
}

// Rows are keyed by each thread's size, not the team's total: 8 MiB on one thread and on each of
// 15 threads (120 MiB in all) meet in one row. The four lines are two of title, the header and
// that row.
TEST(SweepTable, OneSizeIsOneRow) {
    // 1048576000 bytes are one GB as the table counts it, so the two figures print as 1.00 and
    // 2.00.
    const SweepResult one{seriesOf("fill", {0}), "words", {{8u << 20, 1048576000.0}}};
    const SweepResult team{
        seriesOf("fill", std::vector<int>(15, -1)), "words", {{8u << 20, 2097152000.0}}};
    const std::vector<std::string> lines = sweepTableLines({one, team});
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], "     8 MiB        1.00        2.00");
}

TEST_F(SweepRun, JsonHasARecordForEveryPoint) {
    EXPECT_EQ(
        run({"--sweep", "1M:2M", "--test", "copy,latency", "--threads", "2", "--format", "json"}),
        0);
    // One run record, then five sizes from 1M to 2M for each of the two tests.
    ASSERT_EQ(output.outLines.size(), 1u + 10);
    EXPECT_EQ(nlohmann::json::parse(output.outLines[0])["record"], "run");
    for (std::size_t i = 1; i < output.outLines.size(); ++i) {
        const auto record = nlohmann::json::parse(output.outLines[i]);
        // Records 1 to 5 are copy's and 6 to 10 latency's, which stays on one thread in spite of
        // --threads 2.
        const bool latency = i > 5;
        EXPECT_EQ(record["record"], "point");
        EXPECT_EQ(record["test"], latency ? "latency" : "copy");
        EXPECT_EQ(record["threads"], latency ? 1 : 2);
        EXPECT_EQ(record["kernel"], latency ? "chase" : "words");
        // The fake's figures are worked out again from the record's own size. At 1 MiB, kib is
        // 1024: copy on two threads gives 2048 GB / sec. with a low of 2007.04, and latency 1024
        // ns.
        const double kib = record["size_bytes"].get<double>() / 1024;
        // Every buffer of every thread: copy's two on each of two threads.
        EXPECT_EQ(record["total_bytes"].get<double>(), kib * 1024 * (latency ? 1 : 4));
        if (latency) {
            EXPECT_TRUE(record["gb_per_second"].is_null());
            EXPECT_DOUBLE_EQ(record["ns_per_load"].get<double>(), kib);
            EXPECT_NEAR(record["min_ns_per_load"].get<double>(), kib * 0.98, 0.001);
            EXPECT_NEAR(record["max_ns_per_load"].get<double>(), kib * 1.02, 0.001);
        } else {
            EXPECT_TRUE(record["ns_per_load"].is_null());
            // The tolerance leaves room for a figure rounded to two decimals; bytes_per_second
            // below is compared unrounded.
            EXPECT_NEAR(record["gb_per_second"].get<double>(), 2 * kib, 0.005);
            EXPECT_NEAR(record["min_gb_per_second"].get<double>(), 2 * kib * 0.98, 0.005);
            EXPECT_NEAR(record["max_gb_per_second"].get<double>(), 2 * kib * 1.02, 0.005);
            EXPECT_DOUBLE_EQ(record["bytes_per_second"].get<double>(), 2 * kib * 1048576000.0);
        }
    }
    // The table goes beside the records, on standard error.
    EXPECT_FALSE(output.errLines.empty());
}

// Fields that do not apply to a test stay empty, so the columns line up: latency has no bandwidth,
// fill no nanoseconds and no chase. The size and the total are equal here because each series has
// one thread with one buffer.
TEST_F(SweepRun, CsvHasAHeaderAndARowAPoint) {
    EXPECT_EQ(run({"--sweep", "4K:8K", "--test", "fill,latency", "--format", "csv"}), 0);
    EXPECT_EQ(output.outLines, (std::vector<std::string>{
                                   csvPointHeader(),
                                   "fill,1,words,4096,4194304000,4.00,,4096,3.92,4.08,,,system,,",
                                   "fill,1,words,8192,8388608000,8.00,,8192,7.84,8.16,,,system,,",
                                   "latency,1,chase,4096,,,4.000,4096,,,3.920,4.080,system,,lines",
                                   "latency,1,chase,8192,,,8.000,8192,,,7.840,8.160,system,,lines",
                               }));
}

// An auto series may name several kernels, joined by a comma. Without the quotes that comma would
// split the field and shift the columns after it.
TEST_F(SweepRun, CsvQuotesTheKernelsOfAnAutoSeries) {
    probe.bandwidthKernel = "avx2, stream";
    EXPECT_EQ(run({"--sweep", "4K:4K", "--kernel", "auto", "--format", "csv"}), 0);
    EXPECT_EQ(output.outLines,
              (std::vector<std::string>{csvPointHeader(),
                                        "fill,1,\"avx2, stream\",4096,4194304000,4.00,,4096,3.92,"
                                        "4.08,,,system,,"}));
}

// With --size instead of --sweep there is no table and no line of edges, just the figure: 1 MiB is
// 1024 KiB, so 1024.0 ns. Only the start is compared, as a description of the chase follows.
TEST_F(SweepRun, LatencyAloneIsOneFigure) {
    EXPECT_EQ(run({"--test", "latency", "--size", "1M"}), 0);
    EXPECT_EQ(probe.measured, (std::vector<std::uint64_t>{1u << 20}));
    ASSERT_EQ(output.outLines.size(), 1u);
    EXPECT_EQ(output.outLines[0].rfind("Latency on 1 MiB: 1024.0 ns a load", 0), 0u)
        << output.outLines[0];
}

// A system that gives 4 KiB pages whatever is asked, or what was asked.
PagesObtained smallAlways(const SweepSeries&) { return {8192, 0}; }
// The second number is the part of the first that lies on huge pages: 8192 of 8192 becomes a
// fraction of 1.0 in the records, 0 of 8192 becomes 0.0.
PagesObtained asAsked(const SweepSeries& series) {
    return {8192, series.pages == PageChoice::Huge ? 8192u : 0u};
}

// The series follow the order of the --pages list, which is why the second run turns it round.
TEST_F(SweepRun, BothPageSizesAreOneSeriesEachNamedInLinesAndRecords) {
    probe.pagesGiven = asAsked;
    EXPECT_EQ(run({"--sweep", "4K:8K", "--test", "latency", "--pages", "small,huge"}), 0);
    ASSERT_EQ(probe.started.size(), 2u);
    EXPECT_EQ(probe.started[0].series.pages, PageChoice::Small);
    EXPECT_EQ(probe.started[1].series.pages, PageChoice::Huge);
    EXPECT_TRUE(hasLine("Latency, 1 thread, small pages, 8 KiB: 8.0 ns a load (7.8 to 8.2)"));
    EXPECT_TRUE(hasLine("Latency, 1 thread, huge pages, 8 KiB: 8.0 ns a load (7.8 to 8.2)"));
    EXPECT_TRUE(hasLine("      Size  Latency 1T small   Latency 1T huge"));
    // Each series got the pages it asked for, so there is no note. The message may call front() on
    // the list because it is evaluated only when the expectation fails, and then the list has a
    // line.
    EXPECT_TRUE(output.errLines.empty()) << output.errLines.front();

    output = CapturedOutput();
    EXPECT_EQ(
        run({"--sweep", "4K:4K", "--test", "latency", "--pages", "huge,small", "--format", "json"}),
        0);
    ASSERT_EQ(output.outLines.size(), 3u);
    // This name hides the fixture's run() for the rest of the test, so a further run would have to
    // come before it or the variable be renamed.
    const auto run = nlohmann::json::parse(output.outLines[0]);
    EXPECT_EQ(run["pages_asked"], nlohmann::json({"huge", "small"}));
    const auto huge = nlohmann::json::parse(output.outLines[1]);
    const auto small = nlohmann::json::parse(output.outLines[2]);
    EXPECT_EQ(huge["pages_asked"], "huge");
    EXPECT_EQ(huge["pages"], "huge");
    EXPECT_EQ(huge["huge_page_fraction"], 1.0);
    EXPECT_EQ(small["pages_asked"], "small");
    EXPECT_EQ(small["pages"], "small");
    EXPECT_EQ(small["huge_page_fraction"], 0.0);
}

// The sweep covers several sizes, yet each of the two series leaves a single note. The notes go to
// standard error, apart from the figures.
TEST_F(SweepRun, HugePagesTheSystemWithheldAreSaidOnceASeries) {
    probe.pagesGiven = smallAlways;
    EXPECT_EQ(run({"--sweep", "4K:16K", "--test", "fill,latency", "--pages", "huge"}), 0);
    ASSERT_EQ(output.errLines.size(), 2u);
    EXPECT_EQ(output.errLines[0].rfind("Note: Fill Memory, 1 thread, huge pages: huge pages were "
                                       "asked for, and the system gave 4 KiB pages: ",
                                       0),
              0u)
        << output.errLines[0];
    EXPECT_EQ(output.errLines[1].rfind("Note: Latency, 1 thread, huge pages: ", 0), 0u);
}

// Without --pages the figure still names the pages obtained. Getting 4 KiB pages is not enough for
// a second chase: there is one line here, whereas the next test asks for small pages and gets both
// chases.
TEST_F(SweepRun, TheLatencyFigureSaysWhichPagesItWasMeasuredOn) {
    probe.pagesGiven = smallAlways;
    EXPECT_EQ(run({"--test", "latency", "--size", "8K"}), 0);
    ASSERT_EQ(output.outLines.size(), 1u);
    EXPECT_EQ(output.outLines[0],
              "Latency on 8 KiB: 8.0 ns a load (a chase through randomly linked 64-byte lines, on "
              "4 KiB pages)");
}

// On 4 KiB pages the random chase is followed by the page-group chase on
// the same pages, and the difference of their medians is named as the TLB's.
TEST_F(SweepRun, LatencyOnSmallPagesAlsoChasesInPageGroups) {
    probe.pagesGiven = smallAlways;
    EXPECT_EQ(run({"--test", "latency", "--size", "8K", "--pages", "small", "--cycles", "2"}), 0);
    // Two cycles do not mean more series: each chase is started once and measured twice.
    ASSERT_EQ(probe.started.size(), 2u);
    EXPECT_EQ(probe.started[0].series.chase, ChaseOrder::Lines);
    EXPECT_EQ(probe.started[1].series.chase, ChaseOrder::PageGroups);
    EXPECT_EQ(probe.started[1].series.pages, PageChoice::Small);
    // The order matters: all cycles of the random chase, all of the page-group chase, a summary of
    // each, then the difference. At 8 KiB the fake gives 8.0 ns for random lines and half that,
    // 4.0 ns, for page groups, which leaves 4.0 ns for the TLB.
    EXPECT_EQ(output.outLines,
              (std::vector<std::string>{
                  "Latency on 8 KiB: 8.0 ns a load (a chase through randomly linked 64-byte "
                  "lines, on 4 KiB pages)",
                  "Latency on 8 KiB: 8.0 ns a load (a chase through randomly linked 64-byte "
                  "lines, on 4 KiB pages)",
                  "Latency on 8 KiB in page groups: 4.0 ns a load (the random lines of 16 pages "
                  "at a time, whose translations stay in the TLB, on 4 KiB pages)",
                  "Latency on 8 KiB in page groups: 4.0 ns a load (the random lines of 16 pages "
                  "at a time, whose translations stay in the TLB, on 4 KiB pages)",
                  "Summary: Latency on 8 KiB, 2 figures: min 8.0, median 8.0, max 8.0 ns a load",
                  "Summary: Latency on 8 KiB in page groups, 2 figures: min 4.0, median 4.0, max "
                  "4.0 ns a load",
                  "TLB on 4 KiB pages: 4.0 ns a load (the random chase's median 8.0 ns less the "
                  "page-group chase's 4.0 ns)",
              }));
    // Records name each figure's chase.
    output = CapturedOutput();
    EXPECT_EQ(run({"--test", "latency", "--size", "8K", "--pages", "small", "--format", "json"}),
              0);
    // The run record and one point for each chase, as there is a single cycle now.
    ASSERT_EQ(output.outLines.size(), 3u);
    EXPECT_EQ(nlohmann::json::parse(output.outLines[1])["chase"], "lines");
    EXPECT_EQ(nlohmann::json::parse(output.outLines[2])["chase"], "page-groups");
    EXPECT_EQ(nlohmann::json::parse(output.outLines[2])["ns_per_load"], 4.0);
}

// Huge pages, the system's pages and a sweep keep the one random chase.
TEST_F(SweepRun, OnlyLatencyAloneOnSmallPagesChasesInPageGroups) {
    for (const std::vector<std::string>& line :
         {std::vector<std::string>{"--test", "latency", "--size", "8K", "--pages", "huge"},
          std::vector<std::string>{"--test", "latency", "--size", "8K"},
          std::vector<std::string>{"--sweep", "4K:8K", "--test", "latency", "--pages", "small"}}) {
        // A fresh probe and output for each command line; otherwise the series started would add
        // up and the count of one below would fail on the second pass.
        probe = FakeProbe();
        output = CapturedOutput();
        EXPECT_EQ(run(line), 0);
        ASSERT_EQ(probe.started.size(), 1u) << line.back();
        EXPECT_EQ(probe.started[0].series.chase, ChaseOrder::Lines);
        // Both streams are searched, so neither a figure nor a summary or note may mention page
        // groups.
        for (const std::vector<std::string>* lines : {&output.outLines, &output.errLines})
            for (const std::string& text : *lines)
                EXPECT_EQ(text.find("page group"), std::string::npos) << text;
    }
}

TEST_F(SweepRun, LatencyCyclesAreRepeatedFiguresAndTheirSpread) {
    EXPECT_EQ(run({"--test", "latency", "--size", "4K", "--cycles", "3"}), 0);
    // The parentheses make three elements of 4096; braces would make the two elements 3 and 4096.
    EXPECT_EQ(probe.measured, (std::vector<std::uint64_t>(3, 4096)));
    ASSERT_EQ(output.outLines.size(), 4u);
    EXPECT_EQ(output.outLines[3],
              "Summary: Latency on 4 KiB, 3 figures: min 4.0, median 4.0, max 4.0 ns a load");
    // Beside records, the summary is for the reader of the terminal.
    output = CapturedOutput();
    EXPECT_EQ(run({"--test", "latency", "--size", "4K", "--cycles", "2", "--format", "json"}), 0);
    EXPECT_EQ(output.outLines.size(), 3u);  // the run record, a point a figure
    // With JSON the summary moves to standard error, so that standard output holds nothing but
    // records.
    ASSERT_EQ(output.errLines.size(), 1u);
    EXPECT_EQ(output.errLines[0].rfind("Summary: Latency on 4 KiB, 2 figures", 0), 0u);
}

TEST_F(SweepRun, LatencyStoppedBeforeItsFirstFigureSaysSoAsARunDoes) {
    // The first call to measure() asks for the interrupt and returns Stopped, so there are no
    // figures to take a minimum or median of.
    probe.stopAfter = 0;
    EXPECT_EQ(run({"--test", "latency", "--size", "4K", "--cycles", "3"}),
              EXIT_SIGNAL_BASE + SIGNAL_INT);
    EXPECT_EQ(output.outLines,
              (std::vector<std::string>{"Summary: Latency on 4 KiB, no figure completed"}));
    output = CapturedOutput();
    // The first run's request is still pending and would otherwise carry over into the second.
    clearInterrupt();
    // The fake stops when the number of points measured equals stopAfter, so the list has to be
    // back at that count for the second run to stop too.
    probe.measured.clear();
    EXPECT_EQ(run({"--test", "latency", "--size", "4K", "--format", "json"}),
              EXIT_SIGNAL_BASE + SIGNAL_INT);
    EXPECT_EQ(output.errLines,
              (std::vector<std::string>{"Summary: Latency on 4 KiB, no figure completed"}));
}

TEST_F(SweepRun, AStopEndsTheSweepAndTheChartHoldsWhatWasMeasured) {
    // Three sizes of fill are measured and the fourth call stops the run.
    probe.stopAfter = 3;
    EXPECT_EQ(run({"--sweep", "4K:1M", "--test", "fill,latency", "--plot", tempChart()}),
              EXIT_SIGNAL_BASE + SIGNAL_INT);
    EXPECT_EQ(probe.measured.size(), 3u);
    EXPECT_EQ(probe.started.size(), 1u);  // latency never began
    // The chart is written in spite of the stop. The stream is closed when the test body ends,
    // before TearDown removes the file.
    std::ifstream file(chartPath);
    std::stringstream svg;
    svg << file.rdbuf();
    EXPECT_NE(svg.str().find("data-label=\"Fill Memory, 1 thread\""), std::string::npos);
    EXPECT_EQ(svg.str().find("Latency, 1 thread"), std::string::npos);
}

TEST_F(SweepRun, ASizeWithoutMemoryEndsItsSeriesThereAndTheOthersGoOn) {
    // The team gets its buffers up to 16 KiB; from 32 KiB on, none.
    probe.refuse = [](const SweepSeries& s, std::uint64_t bytes) {
        // Latency has one thread, so this refuses only copy's team of four.
        return s.threads() == 4 && bytes >= 32 * KiB ? PointOutcome::NoMemory
                                                     : PointOutcome::Measured;
    };
    EXPECT_EQ(run({"--sweep", "4K:64K", "--threads", "1,4", "--test", "copy,latency"}),
              EXIT_NO_MEMORY);
    ASSERT_EQ(probe.started.size(), 3u);
    const std::size_t all = sweepSizes(4 * KiB, 64 * KiB).size();
    // The refused team measures the sizes up to 16 KiB and the three between 16 and 32 KiB. The
    // other two series, copy on one thread and latency, run to the end, hence 2 * all + below.
    const std::size_t below = sweepSizes(4 * KiB, 16 * KiB).size() + 3;  // 16K to 32K exclusive
    EXPECT_EQ(probe.measured.size(), 2 * all + below);
    EXPECT_NE(std::find(output.errLines.begin(), output.errLines.end(),
                        "quillory: Copy Memory, 4 threads: two buffers of 32K for each of 4 "
                        "threads cannot be had; the sizes before it are measured"),
              output.errLines.end());
    // The sizes it had are in the table.
    EXPECT_TRUE(hasLine("    64 KiB       64.00           -     64.0 ns"));
}

// NoRoom ends a series with the same exit code as NoMemory but with its own wording. Copy and fill
// together cover both forms of the sentence: "two buffers ... do not fit" and "one buffer ... does
// not fit".
TEST_F(SweepRun, BuffersThatDoNotFitInTheAddressSpaceAreSaidToBeUntried) {
    probe.refuse = [](const SweepSeries&, std::uint64_t bytes) {
        return bytes >= 32 * KiB ? PointOutcome::NoRoom : PointOutcome::Measured;
    };
    EXPECT_EQ(run({"--sweep", "4K:64K", "--test", "copy,fill"}), EXIT_NO_MEMORY);
    for (const char* line :
         {"quillory: Copy Memory, 1 thread: two buffers of 32K for one thread do not fit in the "
          "memory the system can give or the address space; the sizes before it are measured",
          "quillory: Fill Memory, 1 thread: one buffer of 32K for one thread does not fit in the "
          "memory the system can give or the address space; the sizes before it are measured"})
        EXPECT_NE(std::find(output.errLines.begin(), output.errLines.end(), line),
                  output.errLines.end())
            << line;
}

// The directory does not exist, so the path fails at once. Checking it first spares the user a
// long sweep whose chart would then be lost.
TEST_F(SweepRun, AChartThatCannotBeWrittenStopsBeforeMeasuring) {
    EXPECT_EQ(run({"--sweep", "--plot", ::testing::TempDir() + "no-such-dir/x.svg"}),
              EXIT_WRITE_FAILED);
    EXPECT_TRUE(probe.started.empty());
    ASSERT_EQ(output.errLines.size(), 1u);
    EXPECT_EQ(output.errLines[0].rfind("quillory: cannot write the chart to '", 0), 0u)
        << output.errLines[0];
}

TEST(SweepChart, TitlesTheRunAndMarksTheDataCaches) {
    // Bandwidth is charted in GB / sec., so 2 * 1048576000 bytes a second become 2.0, while
    // latency keeps its nanoseconds on an axis of its own. The subtitle names fill's kernel and
    // leaves out the chase.
    SweepResult fill{seriesOf("fill", {0, 1}), "avx2", {{4096, 2 * 1048576000.0}}};
    SweepResult latency{seriesOf("latency", {-1}), "chase", {{4096, 1.5}}};
    const Chart chart = sweepChart({fill, latency}, fixedFacts(), "quillory 1.2");
    EXPECT_EQ(chart.title, "Fill Memory and Latency by buffer size");
    EXPECT_EQ(chart.subtitle,
              "Test Processor 1.0, kernel avx2, 2024-01-02T03:04:05Z, quillory 1.2");
    ASSERT_EQ(chart.series.size(), 2u);
    EXPECT_EQ(chart.series[0].label, "Fill Memory, 2 threads");
    EXPECT_DOUBLE_EQ(chart.series[0].points[0].value, 2.0);
    EXPECT_EQ(chart.series[1].axis, ChartAxis::Latency);
    EXPECT_DOUBLE_EQ(chart.series[1].points[0].value, 1.5);
    ASSERT_EQ(chart.caches.size(), 3u);  // no instruction cache
    EXPECT_EQ(chart.caches[0].label, "L1d 32 KiB per core");
    EXPECT_EQ(chart.caches[1].label, "L2 1 MiB per core");
    EXPECT_EQ(chart.caches[2].label, "L3 32 MiB shared");
    EXPECT_EQ(chart.caches[2].bytes, 32u << 20);

    // Sizes given by hand are marked so.
    MachineFacts given = fixedFacts();
    given.caches = {{3, CacheType::Unified, 64u << 20}};
    given.cachesGiven = true;
    const Chart byHand = sweepChart({fill}, given, "quillory 1.2");
    ASSERT_EQ(byHand.caches.size(), 1u);
    EXPECT_EQ(byHand.caches[0].label, "L3 64 MiB shared (by hand)");
}

}  // namespace
