// The tables of --stream and --mixes from figures given by hand: STREAM's
// rate, times and our spread; each mix's traffic; the records' fields and
// their agreement with the lines.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "console/report/mix_table.h"
#include "console/report/reporter.h"
#include "tests/console/console_fakes.h"

namespace {

using nlohmann::json;

constexpr std::uint64_t MIB_50 = 50ull << 20;

MixRow row(const char* mix, const char* test, std::vector<double> samples) {
    MixRow r{mix, Selection{}, std::move(samples), {}};
    r.selection.test = findTest(test);
    r.selection.sizeIndex = -1;
    r.selection.bytes = MIB_50;
    r.selection.threads = 2;
    r.selection.buffers = r.selection.test->buffers;
    r.selection.kernel = "stream";
    r.selection.instructions = "64-byte non-temporal stores";
    return r;
}

// Copy at 10, 20 and 40 GB / sec. written: 20 to 80 of traffic, and a pass
// over both threads' 2 x 50 MiB takes 0.01 s to 0.0025 s. Triad at 10:
// 30 of traffic, 0.01 s for 3 x 50 MiB twice. Add measured nothing.
MixTable streamTable() {
    return {
        TableKind::Stream,
        3,
        {row("Copy", "copy", {20, 10, 40}), row("Add", "add", {}), row("Triad", "triad", {10})}};
}

MixTable mixTable() {
    return {TableKind::Mixes,
            3,
            {row("all reads (1:0)", "read", {30}), row("3:1", "3:1", {9}),
             row("1:1", "copy", {10, 14, 12}), row("all writes (0:1)", "fill", {50})}};
}

const std::string* lineStarting(const std::vector<std::string>& lines, const std::string& head) {
    for (const std::string& line : lines)
        if (line.rfind(head, 0) == 0) return &line;
    return nullptr;
}

TEST(StreamTable, GivesTheBestRateInStreamsCountingTheTimesOfAPassAndOurSpread) {
    const std::vector<std::string> lines = mixTableLines(streamTable());
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0],
              "STREAM's table from Quillory's figures: 2 threads, 50 MiB buffers "
              "each (100 MiB a buffer in all), kernel stream (non-temporal stores)");
    EXPECT_EQ(lines[1].rfind("Function    Best Rate MB/s   Avg time", 0), 0u) << lines[1];
    const struct {
        const char* head;
        std::vector<std::string> cells;  // rate, avg, min and max time, median (min - max)
    } rows[] = {
        // 40 x 1,048,576,000 x 2 / 10^6; the times' mean is (0.005 + 0.01 + 0.0025) / 3.
        {"Copy:", {"83886.1", "0.005833", "0.002500", "0.010000", "20.00 (10.00 - 40.00)"}},
        {"Add:", {"-", "-", "-", "-", "-"}},
        {"Triad:", {"31457.3", "0.010000", "0.010000", "0.010000", "10.00 (10.00 - 10.00)"}},
    };
    for (const auto& r : rows) {
        const std::string* line = lineStarting(lines, r.head);
        ASSERT_NE(line, nullptr) << r.head;
        std::string at = line->substr(12);
        for (const std::string& cell : r.cells) {
            const auto found = at.find(cell);
            ASSERT_NE(found, std::string::npos) << *line << " lacks " << cell;
            at = at.substr(found + cell.size());
        }
    }
    EXPECT_NE(lineStarting(lines, "STREAM's counting: bytes read and written, MB = 10^6 bytes."),
              nullptr);
    EXPECT_NE(lineStarting(lines, "Instructions: Copy, Add, Triad: 64-byte non-temporal stores"),
              nullptr);
}

TEST(MixTable, GivesEachMixsTrafficReadAndWrittenWithItsSpread) {
    const std::vector<std::string> lines = mixTableLines(mixTable());
    const struct {
        const char* head;
        std::vector<std::string> cells;
    } rows[] = {
        {"all reads (1:0)    read", {"30.00", "30.00 - 30.00", "-"}},
        {"3:1                3:1", {"36.00", "36.00 - 36.00"}},  // four streams of 9
        {"1:1                copy", {"24.00", "20.00 - 28.00", "33.3 %"}},
        {"all writes (0:1)   fill", {"50.00", "50.00 - 50.00"}},
    };
    for (const auto& r : rows) {
        const std::string* line = lineStarting(lines, r.head);
        ASSERT_NE(line, nullptr) << r.head;
        std::string at = line->substr(std::string(r.head).size());
        for (const std::string& cell : r.cells) {
            const auto found = at.find(cell);
            ASSERT_NE(found, std::string::npos) << *line << " lacks " << cell;
            at = at.substr(found + cell.size());
        }
    }
    EXPECT_NE(lineStarting(lines, "GB / sec.: bytes read and written together"), nullptr);
}

// Where a trial chose each row's kernel, the head names each.
TEST(MixTable, KernelsChosenRowByRowAreNamedRowByRow) {
    MixTable table = mixTable();
    table.rows[1].selection.kernel = "avx2";
    const std::string head = mixTableLines(table)[0];
    EXPECT_NE(head.find("kernels by a trial: all reads (1:0) stream (no stores), 3:1 "
                        "avx2 (plain stores), 1:1 stream"),
              std::string::npos)
        << head;
    EXPECT_EQ(mixTableLines(mixTable())[0].find("kernels by a trial"), std::string::npos);
}

TEST(MixTable, RecordsCarryTheTablesFiguresAndNullWhereNothingWasMeasured) {
    const std::vector<std::string> stream = jsonMixRecords(streamTable());
    ASSERT_EQ(stream.size(), 3u);
    const json copy = json::parse(stream[0]);
    EXPECT_EQ(copy["record"], "stream");
    EXPECT_EQ(copy["function"], "Copy");
    EXPECT_EQ(copy["test"], "copy");
    EXPECT_EQ(copy["stores"], "non-temporal stores");
    EXPECT_DOUBLE_EQ(copy["best_mb_per_second"].get<double>(), 83886.1);
    EXPECT_DOUBLE_EQ(copy["min_seconds"].get<double>(), 0.0025);
    EXPECT_DOUBLE_EQ(copy["max_seconds"].get<double>(), 0.01);
    EXPECT_DOUBLE_EQ(copy["median_gb_per_second"].get<double>(), 20.0);
    EXPECT_EQ(copy["cycles"], 3);
    const json add = json::parse(stream[1]);
    EXPECT_EQ(add["cycles"], 0);
    EXPECT_TRUE(add["best_mb_per_second"].is_null());
    EXPECT_TRUE(add["median_gb_per_second"].is_null());

    const json mix = json::parse(jsonMixRecords(mixTable())[2]);
    EXPECT_EQ(mix["record"], "mix");
    EXPECT_EQ(mix["mix"], "1:1");
    EXPECT_EQ(mix["counted"], "bytes read and written");
    EXPECT_DOUBLE_EQ(mix["median_traffic_gb_per_second"].get<double>(), 24.0);
    EXPECT_DOUBLE_EQ(mix["min_traffic_gb_per_second"].get<double>(), 20.0);
    EXPECT_DOUBLE_EQ(mix["max_traffic_gb_per_second"].get<double>(), 28.0);
}

TEST(MixTable, CsvIsOneHeaderAndARowOfAsManyFieldsEach) {
    for (const MixTable& table : {streamTable(), mixTable()}) {
        const std::vector<std::string> rows = csvMixRows(table);
        ASSERT_EQ(rows.size(), table.rows.size() + 1);
        const auto fields = [](const std::string& line) {
            return std::count(line.begin(), line.end(), ',') + 1;
        };
        for (const std::string& line : rows) EXPECT_EQ(fields(line), fields(rows[0])) << line;
    }
    const std::vector<std::string> rows = csvMixRows(mixTable());
    EXPECT_EQ(rows[0].rfind("record,mix,test,reads,writes,threads,kernel,", 0), 0u) << rows[0];
    EXPECT_EQ(rows[3].rfind("mix,1:1,copy,1,1,2,stream,", 0), 0u) << rows[3];
}

// Text on standard output; with records, the table for people on standard
// error and only the records on standard output.
TEST(MixTable, TheReporterSendsTheTableAndItsRecordsWhereTheFormatSays) {
    const std::size_t lineCount = mixTableLines(streamTable()).size();
    const struct {
        OutputFormat format;
        std::size_t out, err;
        const char* first;
    } cases[] = {
        {OutputFormat::Text, lineCount, 0, "STREAM's table"},
        {OutputFormat::Json, 3, lineCount, "{\"record\":\"stream\""},
        {OutputFormat::Csv, 4, lineCount, "record,function,test"},
    };
    for (const auto& c : cases) {
        CapturedOutput output;
        makeReporter(c.format, output)->table(streamTable());
        ASSERT_EQ(output.outLines.size(), c.out);
        EXPECT_EQ(output.errLines.size(), c.err);
        EXPECT_EQ(output.outLines[0].rfind(c.first, 0), 0u) << output.outLines[0];
    }
}

}  // namespace
