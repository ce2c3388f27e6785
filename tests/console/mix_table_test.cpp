// The tables of --stream and --mixes from figures given by hand: STREAM's
// rate and times from the paced passes, our spread from the cycles; each
// mix's traffic; the records' fields and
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

// A row as the run would hand it over, with one rate in `samples` for each cycle. The test is
// looked up by name and used at once, so `test` has to be a name findTest knows. The pass times
// stay empty, which is how a row whose paced passes never ran looks.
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

// Adds the times of the paced passes to a finished row. STREAM's columns are worked out from these
// alone, and the median and range from the samples, so a row can have either without the other.
MixRow paced(MixRow r, std::vector<double> passSeconds) {
    r.passSeconds = std::move(passSeconds);
    return r;
}

// Copy's cycles at 10, 20 and 40 GB / sec. written, its paced passes over
// both threads' 2 x 50 MiB (209,715,200 bytes read and written) 2 to 8 ms;
// Scale's one cycle ended before its paced one; Add measured nothing;
// Triad: 3 x 50 MiB twice in 10 ms.
MixTable streamTable() {
    // Triad touches three buffers: 2 threads x 3 x 52,428,800 bytes = 314,572,800 bytes a pass,
    // which in 0.01 s makes the 31457.3 MB/s expected below.
    return {TableKind::Stream,
            3,
            {paced(row("Copy", "copy", {20, 10, 40}), {0.004, 0.002, 0.008, 0.002}),
             row("Scale", "scale", {15}), row("Add", "add", {}),
             paced(row("Triad", "triad", {10}), {0.01})}};
}

// A sample is the rate of one stream, while the table shows the traffic of all of them. The
// samples of 1:1 are out of order on purpose for the checks: a median of 12 needs them sorted
// first.
MixTable mixTable() {
    return {TableKind::Mixes,
            3,
            {row("all reads (1:0)", "read", {30}), row("3:1", "3:1", {9}),
             row("1:1", "copy", {10, 14, 12}), row("all writes (0:1)", "fill", {50})}};
}

// The first line that starts with `head`, or null. The pointer leads into the caller's vector, so
// that vector must be a named one that outlives it; the result for a temporary would dangle at the
// end of the statement.
const std::string* lineStarting(const std::vector<std::string>& lines, const std::string& head) {
    for (const std::string& line : lines)
        if (line.rfind(head, 0) == 0) return &line;
    return nullptr;
}

TEST(StreamTable, StreamsColumnsComeFromThePacedPassesAndOursFromTheCycles) {
    const std::vector<std::string> lines = mixTableLines(streamTable());
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0],
              "STREAM's table: 2 threads, 50 MiB buffers each (100 MiB a buffer in all), "
              "kernel stream (non-temporal stores)");
    // Each heading stands over its columns.
    const std::size_t stream = lines[1].find("STREAM's pacing: a barrier after every pass");
    const std::size_t ours = lines[1].find("Quillory: threads to the cycle's end");
    ASSERT_NE(stream, std::string::npos) << lines[1];
    ASSERT_NE(ours, std::string::npos) << lines[1];
    // The columns of times are right-aligned under a wider heading, so that heading may begin
    // further left, while the second one must begin exactly where its column does.
    EXPECT_LE(stream, lines[2].find("Best Rate MB/s"));
    EXPECT_EQ(ours, lines[2].find("GB / sec. median"));
    EXPECT_EQ(lines[2].rfind("Function    Best Rate MB/s   Avg time", 0), 0u) << lines[2];
    // The best rate uses the shortest pass and the average all four. The last cell sorts the
    // cycles, 10, 20, 40, and takes the middle one. Scale has a cycle but no paced pass, so only
    // its last cell is filled; Add has neither and shows five dashes.
    const struct {
        const char* head;
        std::vector<std::string> cells;  // rate, avg, min and max time, median (min - max)
    } rows[] = {
        // 209,715,200 / 0.002 / 10^6; the passes' mean is 0.016 / 4.
        {"Copy:", {"104857.6", "0.004000", "0.002000", "0.008000", "20.00 (10.00 - 40.00)"}},
        {"Scale:", {"-", "-", "-", "-", "15.00 (15.00 - 15.00)"}},
        {"Add:", {"-", "-", "-", "-", "-"}},
        {"Triad:", {"31457.3", "0.010000", "0.010000", "0.010000", "10.00 (10.00 - 10.00)"}},
    };
    for (const auto& r : rows) {
        const std::string* line = lineStarting(lines, r.head);
        ASSERT_NE(line, nullptr) << r.head;
        // Skips the column of function names, which is 12 characters wide, so that nothing in a
        // name can match a cell.
        std::string at = line->substr(12);
        for (const std::string& cell : r.cells) {
            const auto found = at.find(cell);
            ASSERT_NE(found, std::string::npos) << *line << " lacks " << cell;
            // Each search starts behind the cell just found. This checks the order of the cells
            // and not only their presence, and it makes Add's five dashes five separate ones.
            at = at.substr(found + cell.size());
        }
    }
    const std::string* pacing = lineStarting(lines, "STREAM's pacing: ");
    ASSERT_NE(pacing, nullptr);
    // The counts are the numbers of paced passes each row holds, with 0 for the rows that have
    // none.
    EXPECT_NE(pacing->find("(Copy 4, Scale 0, Add 0, Triad 1)"), std::string::npos) << *pacing;
    EXPECT_NE(lineStarting(lines, "Quillory: each thread runs its passes to the cycle's end"),
              nullptr);
    EXPECT_NE(lineStarting(lines, "STREAM's counting: bytes read and written, MB = 10^6 bytes."),
              nullptr);
    const std::string instructions =
        "Instructions: Copy, Scale, Add, Triad: 64-byte non-temporal stores";
    EXPECT_NE(lineStarting(lines, instructions), nullptr);
}

TEST(MixTable, GivesEachMixsTrafficReadAndWrittenWithItsSpread) {
    const std::vector<std::string> lines = mixTableLines(mixTable());
    // Traffic is the sample times the streams read and written. Copy has two, so its samples 10,
    // 12 and 14 become 20, 24 and 28, and the spread is (28 - 20) / 24 = 33.3 %. A read or a fill
    // has one stream, so its figure stays as it was.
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
    // One differing row is enough to change the head from a single kernel to a list by row. The
    // last check holds the other side: where the rows agree, no list appears.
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
    ASSERT_EQ(stream.size(), 4u);
    const json copy = json::parse(stream[0]);
    EXPECT_EQ(copy["record"], "stream");
    EXPECT_EQ(copy["function"], "Copy");
    EXPECT_EQ(copy["test"], "copy");
    EXPECT_EQ(copy["stores"], "non-temporal stores");
    EXPECT_EQ(copy["pacing"], "a barrier after every pass");
    EXPECT_EQ(copy["passes"], 4);
    EXPECT_DOUBLE_EQ(copy["best_mb_per_second"].get<double>(), 104857.6);
    EXPECT_DOUBLE_EQ(copy["avg_seconds"].get<double>(), 0.004);
    EXPECT_DOUBLE_EQ(copy["min_seconds"].get<double>(), 0.002);
    EXPECT_DOUBLE_EQ(copy["max_seconds"].get<double>(), 0.008);
    EXPECT_DOUBLE_EQ(copy["median_gb_per_second"].get<double>(), 20.0);
    EXPECT_EQ(copy["cycles"], 3);
    // No paced pass means a null rate, not 0, so that nobody reading the records takes it for a
    // measurement. The median comes from the cycles and is still there.
    const json scale = json::parse(stream[1]);
    EXPECT_EQ(scale["passes"], 0);
    EXPECT_TRUE(scale["best_mb_per_second"].is_null());
    EXPECT_DOUBLE_EQ(scale["median_gb_per_second"].get<double>(), 15.0);
    // `cycles` counts the samples the row really has, so Add reports 0 although the table was made
    // for 3.
    const json add = json::parse(stream[2]);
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

// 12.885 is 12.88499... in binary, while 12.885 * 100 rounds to 1288.5:
// the table's median must read as the summary's record reads it.
TEST(StreamTable, RecordsRoundTheMedianAsTheSummaryDoes) {
    // With a single cycle the median is the sample itself, so the rounding is all that is tested.
    // The texts are compared, not the numbers, because 12.88 against 12.89 is a matter of the
    // printed digits.
    const MixTable table{TableKind::Stream, 1, {row("Copy", "copy", {12.885})}};
    const json copy = json::parse(jsonMixRecords(table)[0]);
    EXPECT_EQ(copy["median_gb_per_second"].dump(), twoDecimals(12.885));
    EXPECT_EQ(copy["median_gb_per_second"].dump(), "12.88");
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
    // The header fixes the order that row 3 is read by: one stream read, one written, two threads,
    // kernel stream. Row 0 is the header, so the third mix is row 3.
    EXPECT_EQ(rows[0].rfind("record,mix,test,reads,writes,threads,kernel,", 0), 0u) << rows[0];
    EXPECT_EQ(rows[3].rfind("mix,1:1,copy,1,1,2,stream,", 0), 0u) << rows[3];
}

// Text on standard output; with records, the table for people on standard
// error and only the records on standard output.
TEST(MixTable, TheReporterSendsTheTableAndItsRecordsWhereTheFormatSays) {
    // Taken from the table itself, so a line added to it does not break this test. With records
    // the same number of lines must turn up on standard error instead. Json then has one line for
    // each of the four rows, and csv a header more.
    const std::size_t lineCount = mixTableLines(streamTable()).size();
    const struct {
        OutputFormat format;
        std::size_t out, err;
        const char* first;
    } cases[] = {
        {OutputFormat::Text, lineCount, 0, "STREAM's table"},
        {OutputFormat::Json, 4, lineCount, "{\"record\":\"stream\""},
        {OutputFormat::Csv, 5, lineCount, "record,function,test"},
    };
    for (const auto& c : cases) {
        CapturedOutput output;
        makeReporter(c.format, output)->table(streamTable());
        // Stops the test on a wrong count, since the check of the first line would otherwise index
        // an empty vector.
        ASSERT_EQ(output.outLines.size(), c.out);
        EXPECT_EQ(output.errLines.size(), c.err);
        EXPECT_EQ(output.outLines[0].rfind(c.first, 0), 0u) << output.outLines[0];
    }
}

}  // namespace
