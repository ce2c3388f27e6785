// Records, summaries and the median table, from tallies built by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "console/cycle_report.h"
#include "tests/console/flat_json.h"
#include "engine/grouped_number.h"
#include "engine/measurement_worker.h"

namespace {

CycleTally tallyOf(std::uint64_t bytes, std::uint32_t ms) {
    CycleTally tally;
    tally.totalBytes = bytes;
    tally.elapsedMs = ms;
    return tally;
}

// Tallies whose figures sit on or near the edge of a truncation or a tie.
const CycleTally TALLIES[] = {
    tallyOf(10485760000ull, 1000),    tallyOf(10485760000ull, 1001),
    tallyOf(1048576ull, 1),           tallyOf(10ull * 1048576 * 1001, 1001),
    tallyOf(1048576000ull * 10, 997), tallyOf(6406000000ull, 1000),
    tallyOf(1048576ull * 7, 3),       tallyOf(10485760000ull, 640),  // 15.625: a tie
};

// Gives no separators, so the result line's byte figure is plain digits.
class PlainLocale : public LocaleSource {
public:
    bool localeInfo(LocaleItem item, char* buffer, int) override {
        buffer[0] = item == LocaleItem::DecimalSep ? '.' : '\0';
        buffer[1] = '\0';
        return true;
    }
    bool formatNumber(const char* text, const NumberFormat& format, char* out, int size) override {
        return formatNumberText(text, format, out, size);
    }
};

std::string byteFigureOfLine(const std::string& line) {
    const auto open = line.find('(');
    return line.substr(open + 1, line.find(' ', open) - open - 1);
}

TEST(CycleReport, FiguresAgreeWithTheResultLine) {
    PlainLocale plain;
    for (const CycleTally& t : TALLIES) {
        const std::string line = composeResultLine(t, 1, plain);
        EXPECT_EQ(std::to_string(bytesPerSecond(t)), byteFigureOfLine(line)) << line;
        EXPECT_EQ(twoDecimals(gigabytesPerSecond(t)), line.substr(0, line.find(' '))) << line;
    }
}

TEST(CycleReport, JsonRecordsParseBackToTheirFigures) {
    for (int test = 0; test < TEST_COUNT; ++test) {
        for (int size = 0; size < SIZE_COUNT; ++size) {
            const CycleTally t = TALLIES[(test + size) % 7];
            const std::string line = jsonRecord(test, size, test + 1, t);
            const auto fields = parseFlatJson(line);
            ASSERT_TRUE(fields) << line;
            const std::map<std::string, std::string> expected{
                {"test", std::string("\"") + TEST_KINDS[test].text},
                {"size", std::to_string(SIZE_CHOICES[size].megabytes)},
                {"cycle", std::to_string(test + 1)},
                {"bytes", std::to_string(t.totalBytes)},
                {"milliseconds", std::to_string(t.elapsedMs)},
                {"bytes_per_second", std::to_string(bytesPerSecond(t))},
            };
            EXPECT_EQ(*fields, expected) << line;
        }
    }
}

TEST(CycleReport, TheJsonReaderRefusesBrokenObjects) {
    for (const char* broken : {"", "{}", "{\"a\":1", "{\"a\":1,}", "{\"a\" 1}", "{\"a\":x}",
                               "{\"a\":\"b}", "{\"a\":1}x", "{\"a\":1,\"a\":2}"})
        EXPECT_FALSE(parseFlatJson(broken)) << broken;
    EXPECT_TRUE(parseFlatJson("{\"a\":\"b\\\"c\",\"d\":12}"));
}

TEST(CycleReport, CsvHasAHeaderAndOneColumnPerField) {
    EXPECT_EQ(csvHeader(), "test,size,cycle,bytes,milliseconds,bytes_per_second");
    EXPECT_EQ(csvRecord(3, 2, 4, tallyOf(10485760000ull, 1000)),
              "Mem Copy,100,4,10485760000,1000,10485760000");
    EXPECT_EQ(csvRecord(1, 3, 1, tallyOf(10485760000ull, 1001)),
              "Zero Memory,1000,1,10485760000,1001,10475284715");
}

TEST(CycleReport, StatsTakeTheMiddleOfTheSortedFigures) {
    struct Case {
        std::vector<double> figures;
        double minimum, median, maximum;
    };
    const Case cases[] = {
        {{5.0}, 5.0, 5.0, 5.0},
        {{7.0, 1.0, 3.0}, 1.0, 3.0, 7.0},
        {{4.0, 1.0, 3.0, 2.0}, 1.0, 2.5, 4.0},
        {{2.0, 2.0, 9.0, 2.0, 1.0}, 1.0, 2.0, 9.0},
    };
    for (const Case& c : cases) {
        const CycleStats s = statsOf(c.figures);
        EXPECT_EQ(s.cycles, static_cast<int>(c.figures.size()));
        EXPECT_DOUBLE_EQ(s.minimum, c.minimum);
        EXPECT_DOUBLE_EQ(s.median, c.median);
        EXPECT_DOUBLE_EQ(s.maximum, c.maximum);
    }
    EXPECT_EQ(statsOf({}).cycles, 0);
}

TEST(CycleReport, SummaryNamesTheSelectionAndItsFigures) {
    EXPECT_EQ(summaryLine(0, 2, statsOf({6.111, 6.02, 6.2})),
              "Summary: Fill Memory on 100 Mega Byte, 3 cycles: min 6.02, median 6.11, max 6.20 GB "
              "/ sec.");
    EXPECT_EQ(
        summaryLine(3, 0, statsOf({12.5})),
        "Summary: Mem Copy on 1 Mega Byte, 1 cycle: min 12.50, median 12.50, max 12.50 GB / sec.");
    EXPECT_EQ(summaryLine(1, 3, statsOf({})),
              "Summary: Zero Memory on 1000 Mega Byte, no cycle completed");
}

TEST(CycleReport, MedianTableHasTestsAsRowsAndSizesAsColumns) {
    MedianTable samples = emptyMedianTable();
    samples[0][0] = {30.0, 31.5, 29.0};
    samples[0][3] = {9.876};
    samples[2][1] = {12.0, 14.0};
    samples[3][2] = {100.25};
    const std::vector<std::string> expected = {
        "Median GB / sec. over 3 cycles",
        "                1 MB    10 MB   100 MB  1000 MB",
        "Fill Memory    30.00        -        -     9.88",
        "Zero Memory        -        -        -        -",
        "Copy Memory        -    13.00        -        -",
        "Mem Copy           -        -   100.25        -",
    };
    EXPECT_EQ(medianTableLines(samples, 3), expected);
}

}  // namespace
