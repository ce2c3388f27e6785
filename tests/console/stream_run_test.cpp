// --stream and --mixes on the fake team machine: each of their tests run by
// the team in turn at a size beyond the caches, the table at the end, the
// memory guard before anything is obtained, and a stop mid-way.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "console/run/stream_run.h"
#include "console/sys/interrupt.h"
#include "tests/console/tool_run_fixture.h"

namespace {

using nlohmann::json;
using TableRun = ToolRunTest<SteadyMachine>;

std::vector<std::string> startingWith(const std::vector<std::string>& lines,
                                      const std::string& head) {
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.rfind(head, 0) == 0) found.push_back(line);
    return found;
}

TEST(TableSize, TheThreadsArraysTogetherReachFourLastLevelCachesAndAtLeastTheFloor) {
    const struct {
        std::uint64_t lastLevel;
        int threads;
        std::uint64_t each;
    } cases[] = {
        {32ull << 20, 4, 256ull << 20},      // the floor: 1 GiB over four
        {512ull << 20, 4, 512ull << 20},     // four caches of 512 MiB over four
        {0, 1, 1ull << 30},                  // no cache known: the floor
        {32ull << 20, 15, 71585792},         // 1 GiB / 15, up to whole pages
        {300ull << 20, 7, 43886 * 4096ull},  // 1200 MiB / 7, up to whole pages
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tableBufferBytes(c.lastLevel, c.threads), c.each) << c.threads;
    }
}

TEST_F(TableRun, StreamRunsItsFourTestsOnAllThreadsThenItsTable) {
    withinSeconds(60, [&] { EXPECT_EQ(run({"--stream", "--cycles", "2"}), 0); });
    // Each thread's share of 1 GiB, as four 32 MiB caches are less.
    for (const char* test : {"Copy", "Scale", "Add", "Triad"}) {
        const auto summaries = startingWith(
            output.outLines, std::string("Summary: ") + test + " Memory on 256 MiB, 2 cycles");
        EXPECT_EQ(summaries.size(), 1u) << test;
        EXPECT_EQ(startingWith(output.outLines, std::string(test) + ":").size(), 2u)
            << test << ": STREAM's counting line and the table's row";
    }
    const auto head = startingWith(output.outLines, "STREAM's table: ");
    ASSERT_EQ(head.size(), 1u);
    EXPECT_NE(head[0].find("4 threads, 256 MiB buffers each (1 GiB a buffer in all), kernel avx2 "
                           "(plain stores)"),
              std::string::npos)
        << head[0];
    EXPECT_EQ(output.outLines.back().rfind("Instructions: ", 0), 0u);
    for (const FakeTeamMachine::Pass& pass : team.takePasses()) EXPECT_EQ(pass.bytes, 256u << 20);
    expectEveryBlockBack(team);
}

// The threads' passes run side by side, the slowest 4 ms a pass: STREAM's
// columns are of 4 ms passes over all four threads' arrays, whatever the
// faster threads did in the cycles run to their end.
TEST_F(TableRun, StreamsColumnsAreOfPassesAsLongAsTheSlowestThreads) {
    constexpr std::uint64_t MS = 1000000;
    team.cpuNs = {{0, 2 * MS}, {1, 4 * MS}, {2, 3 * MS}, {3, 1 * MS}};
    withinSeconds(60, [&] {
        EXPECT_EQ(run({"--stream", "--cycles", "2", "--format", "json"}), 0);
    });
    std::vector<json> rows;
    for (const std::string& line : output.outLines) {
        const json record = json::parse(line);
        if (record["record"] == "stream") rows.push_back(record);
    }
    ASSERT_EQ(rows.size(), 4u);
    for (const json& row : rows) {
        SCOPED_TRACE(row.dump());
        EXPECT_EQ(row["pacing"], "a barrier after every pass");
        EXPECT_GE(row["passes"].get<int>(), 2);
        for (const char* time : {"avg_seconds", "min_seconds", "max_seconds"})
            EXPECT_DOUBLE_EQ(row[time].get<double>(), 0.004) << time;
        // Four threads' 256 MiB arrays, each read or written once a pass.
        const int arrays = row["reads"].get<int>() + row["writes"].get<int>();
        EXPECT_DOUBLE_EQ(row["best_mb_per_second"].get<double>(),
                         std::round(4.0 * (256 << 20) * arrays / 0.004 / 1e5) / 10);
        EXPECT_EQ(row["cycles"], 2);
        EXPECT_GT(row["median_gb_per_second"].get<double>(), 0);
    }
    expectEveryBlockBack(team);
}

TEST_F(TableRun, MixesRecordsFollowEachTestsCyclesAndAgreeWithTheirSummaries) {
    withinSeconds(60, [&] {
        EXPECT_EQ(run({"--mixes", "--format", "json", "--size", "64K", "--cycles", "1", "--kernel",
                       "sse2"}),
                  0);
    });
    std::vector<json> summaries, mixes;
    ASSERT_FALSE(output.outLines.empty());
    EXPECT_EQ(json::parse(output.outLines[0])["record"], "run");
    for (const std::string& line : output.outLines) {
        const json record = json::parse(line);
        if (record["record"] == "summary") summaries.push_back(record);
        if (record["record"] == "mix") mixes.push_back(record);
    }
    ASSERT_EQ(summaries.size(), 6u);
    ASSERT_EQ(mixes.size(), 6u);
    const char* expected[][2] = {
        {"all reads (1:0)", "read"},  {"3:1", "3:1"},          {"2:1", "add"}, {"1:1", "copy"},
        {"all writes (0:1)", "fill"}, {"triad (2:1)", "triad"}};
    for (std::size_t i = 0; i < mixes.size(); ++i) {
        EXPECT_EQ(mixes[i]["mix"], expected[i][0]);
        EXPECT_EQ(mixes[i]["test"], expected[i][1]);
        EXPECT_EQ(mixes[i]["threads"], 4);
        EXPECT_EQ(mixes[i]["kernel"], "sse2");
        EXPECT_EQ(mixes[i]["size_bytes"], 65536);
        const int reads = mixes[i]["reads"], writes = mixes[i]["writes"];
        const double counted = summaries[i]["median_gb_per_second"];
        EXPECT_NEAR(mixes[i]["median_traffic_gb_per_second"].get<double>(),
                    counted * (reads + writes) / (writes ? writes : reads), 0.011)
            << expected[i][0];
    }
    expectEveryBlockBack(team);
}

TEST_F(TableRun, ArraysBeyondTheMemoryAreRefusedBeforeAnyTestRuns) {
    availableMemory = [] { return MemoryRoom{2ull << 30, MemoryBound::System}; };
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        // Copy's two buffers would fit; the table is refused for add's three.
        {{"--stream"}, "quillory: --stream: 4 threads with three buffers of 256M each need more"},
        {{"--mixes", "--threads", "2"},
         "quillory: --mixes: 2 threads with 4 buffers of 512M each need more"},
    };
    for (const auto& c : cases) {
        output.outLines.clear();
        output.errLines.clear();
        EXPECT_EQ(run(c.args), 3);
        EXPECT_TRUE(output.outLines.empty());
        ASSERT_EQ(output.errLines.size(), 1u);
        EXPECT_EQ(output.errLines[0].rfind(c.line, 0), 0u) << output.errLines[0];
        EXPECT_TRUE(team.takePasses().empty());
    }
}

TEST_F(TableRun, AStopEndsTheTestThatRunsAndTheTableShowsWhatWasMeasured) {
    // A stop (SIGTERM) while Scale's first line waits for its reader.
    output.stopAt = [](Stream, const std::string& line) {
        return line.rfind("Scale Memory : ", 0) == 0;
    };
    withinSeconds(60, [&] {
        EXPECT_EQ(run({"--stream", "--size", "64K", "--cycles", "2"}),
                  EXIT_SIGNAL_BASE + SIGNAL_TERM);
    });
    // Once standard output was stopped, the table goes to standard error.
    std::vector<std::string> lines = output.outLines;
    lines.insert(lines.end(), output.errLines.begin(), output.errLines.end());
    const auto copy = startingWith(lines, "Copy:   ");
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_NE(copy[0].find_first_of("0123456789"), std::string::npos) << copy[0];
    for (const char* name : {"Add:", "Triad:"}) {
        const auto rows = startingWith(lines, name);
        ASSERT_EQ(rows.size(), 1u) << name;
        EXPECT_EQ(rows[0].find_first_of("0123456789"), std::string::npos) << rows[0];
    }
    EXPECT_TRUE(startingWith(lines, "Summary: Add Memory").empty());
    const auto head = startingWith(lines, "STREAM's table: ");
    ASSERT_EQ(head.size(), 1u);
    EXPECT_NE(head[0].find(", kernel avx2 (plain stores)"), std::string::npos) << head[0];
    expectEveryBlockBack(team);
}

}  // namespace
