// The json and csv records from tallies built by hand, read back with a real
// json parser: every figure as the result line shows it, every unit named.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "console/cli/console_text.h"
#include "console/report/records.h"
#include "engine/catalogue.h"
#include "engine/grouped_number.h"
#include "engine/result_line.h"
#include "tests/common/tally.h"
#include "tests/console/console_fakes.h"

namespace {

using nlohmann::json;

// Tallies whose figures sit on or near the edge of a truncation or a rounding,
// or exactly on a tie.
const CycleTally TALLIES[] = {
    tallyOf(10485760000ull, 1000),    tallyOf(10485760000ull, 1001),
    tallyOf(1048576ull, 1),           tallyOf(10ull * 1048576 * 1001, 1001),
    tallyOf(1048576000ull * 10, 997), tallyOf(6406000000ull, 1000),
    tallyOf(1048576ull * 7, 3),       tallyOf(5242880ull, 1000),
    tallyOf(10485760000ull, 640),  // 15.625: an exact tie
};

std::vector<std::string> csvFields(const std::string& row) {
    std::vector<std::string> fields(1);
    for (const char c : row) {
        if (c == ',')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

json parsed(const std::string& line) {
    const json value = json::parse(line, nullptr, false);
    EXPECT_FALSE(value.is_discarded()) << line;
    return value;
}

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

TEST(Records, CycleRecordsCarryTheResultLinesFigures) {
    PlainLocale plain;
    for (int test = 0; test < TEST_COUNT; ++test) {
        for (int size = 0; size < SIZE_COUNT; ++size) {
            for (const CycleTally& t : TALLIES) {
                const std::string line = jsonCycleRecord(test, size, 7, t);
                const json record = parsed(line);
                const std::string resultLine = composeResultLine(t, 7, plain);
                const auto open = resultLine.find('(');
                EXPECT_EQ(record.size(), 19u) << line;
                EXPECT_EQ(record["threads"], 1);
                EXPECT_EQ(record["kernel"], "words");
                EXPECT_EQ(record["instructions"], kernelInstruction(TEST_KINDS[test].kernel));
                EXPECT_EQ(record["thread_bytes_per_second"],
                          json::array({record["bytes_per_second"]}));
                EXPECT_EQ(record["record"], "cycle");
                EXPECT_EQ(record["test"], TEST_KINDS[test].text);
                EXPECT_EQ(record["size"], SIZE_CHOICES[size].megabytes);
                EXPECT_EQ(record["size_bytes"], std::uint64_t(SIZE_CHOICES[size].megabytes) << 20);
                // The dialog's worker holds two buffers, whatever the test.
                EXPECT_EQ(record["total_bytes"], std::uint64_t(SIZE_CHOICES[size].megabytes) << 21);
                EXPECT_EQ(record["cycle"], 7);
                EXPECT_EQ(record["bytes"], t.totalBytes);
                EXPECT_EQ(record["milliseconds"], t.elapsedMs);
                EXPECT_TRUE(record["nanoseconds"].is_null()) << "no finer clock given";
                // Every test of the dialog writes what it counts; a copy reads as much.
                EXPECT_EQ(record["bytes_written"], t.totalBytes);
                EXPECT_EQ(record["bytes_read"],
                          TEST_KINDS[test].kernel == Kernel::Copy ? t.totalBytes : 0u);
                ASSERT_TRUE(record["bytes_per_second"].is_number_unsigned()) << line;
                EXPECT_EQ(std::to_string(record["bytes_per_second"].get<std::uint64_t>()),
                          resultLine.substr(open + 1, resultLine.find(' ', open) - open - 1));
                // The number of the dialog's two decimals (json writes it shortest: 10.0).
                const std::string gb = resultLine.substr(0, resultLine.find(' '));
                EXPECT_EQ(record["gb_per_second"], json::parse(gb)) << line;
            }
        }
    }
}

TEST(Records, AFigureOutOfRangeIsNullNotAWrongNumber) {
    // No time at all, and more bytes a millisecond than a 64-bit count holds
    // a second: the loop never makes them, the records must stay valid.
    for (const CycleTally& t : {tallyOf(1048576, 0), tallyOf(0, 0), tallyOf(UINT64_MAX, 1)}) {
        const json record = parsed(jsonCycleRecord(0, 0, 1, t));
        EXPECT_TRUE(record["bytes_per_second"].is_null()) << record.dump();
        const std::vector<std::string> row = csvFields(csvRecord(0, 0, 1, t));
        ASSERT_EQ(row.size(), 13u);
        EXPECT_EQ(row[5], "");  // bytes_per_second
    }
    // The conversion itself is defined there: clamped, and 0 for no figure.
    EXPECT_EQ(bytesPerSecond(tallyOf(UINT64_MAX, 1)), UINT64_MAX);
    EXPECT_EQ(bytesPerSecond(tallyOf(1, 0)), UINT64_MAX);
    EXPECT_EQ(bytesPerSecond(tallyOf(0, 0)), 0u);
    const json none = parsed(jsonCycleRecord(0, 0, 1, tallyOf(1048576, 0)));
    EXPECT_TRUE(none["gb_per_second"].is_null());
    const json huge = parsed(jsonCycleRecord(0, 0, 1, tallyOf(UINT64_MAX, 1)));
    EXPECT_GT(huge["gb_per_second"].get<double>(), 1e13);
}

TEST(Records, SummaryRecordsNameTheirUnits) {
    const json record = parsed(jsonSummaryRecord(2, 1, statsOf({6.111, 6.02, 6.2, 7.0})));
    const json expected = {{"record", "summary"},
                           {"test", "Copy Memory"},
                           {"size", 10},
                           {"size_bytes", 10485760},
                           {"total_bytes", 20971520},
                           {"threads", 1},
                           {"kernel", "words"},
                           {"instructions", kernelInstruction(Kernel::Copy)},
                           {"pages", nullptr},
                           {"huge_page_fraction", nullptr},
                           {"cycles", 4},
                           {"min_gb_per_second", 6.02},
                           {"median_gb_per_second", 6.16},
                           {"max_gb_per_second", 7.0},
                           // 7.0 x 1,048,576,000 bytes written and as many read, in 10^6.
                           {"stream_mb_per_second", 14680.1}};
    EXPECT_EQ(record, expected);
    const json none = parsed(jsonSummaryRecord(2, 0, statsOf({})));
    EXPECT_EQ(none["cycles"], 0);
    for (const char* field :
         {"min_gb_per_second", "median_gb_per_second", "max_gb_per_second", "stream_mb_per_second"})
        EXPECT_TRUE(none[field].is_null()) << field;
}

TEST(Records, EachMixCountsItsBytesBothWaysAndStreamsFigureWhereStreamHasTheKernel) {
    // Two threads, four passes over buffers of 1 MiB: the bytes written.
    const CycleTally tally = tallyOf(4u << 20, 2);
    const struct {
        const char* test;
        std::uint64_t read, written;
        double streamMegabytes;  // from a best cycle of 1.0 GB / sec.; 0: none
    } cases[] = {
        {"copy", 4u << 20, 4u << 20, 2097.2},
        {"scale", 4u << 20, 4u << 20, 2097.2},
        {"add", 8u << 20, 4u << 20, 3145.7},
        {"triad", 8u << 20, 4u << 20, 3145.7},
        {"3:1", 12u << 20, 4u << 20, 0},
        {"fill", 0, 4u << 20, 0},
        {"read", 4u << 20, 0, 0},
    };
    for (const auto& c : cases) {
        Selection selection;
        selection.test = findTest(c.test);
        selection.sizeIndex = -1;
        selection.bytes = 1u << 20;
        selection.threads = 2;
        selection.buffers = selection.test->buffers;
        selection.dialogs = false;
        const json cycle = parsed(jsonCycleRecord(selection, 1, tally));
        EXPECT_EQ(cycle["bytes_read"], c.read) << c.test;
        EXPECT_EQ(cycle["bytes_written"], c.written) << c.test;
        const json summary = parsed(jsonSummaryRecord(selection, statsOf({0.5, 1.0, 0.75})));
        if (c.streamMegabytes > 0)
            EXPECT_EQ(summary["stream_mb_per_second"], c.streamMegabytes) << c.test;
        else
            EXPECT_TRUE(summary["stream_mb_per_second"].is_null()) << c.test;
    }
}

TEST(Records, TheRunRecordSaysWhatRunsWhereAndWhen) {
    const RunHeader run{"quillory", "stream", "auto", "64-byte non-temporal stores", {1, 15}};
    const json record = parsed(jsonRunRecord(run, fixedFacts()));
    const json expected = {
        {"record", "run"},
        {"program", "quillory"},
        {"version", programVersion()},
        {"kernel", "stream"},
        {"kernel_asked", "auto"},
        {"instructions", "64-byte non-temporal stores"},
        {"threads", 15},
        {"thread_counts", {1, 15}},
        {"pages_asked", {"system"}},
        {"processor", "Test Processor 1.0"},
        {"logical_cpus", 4},
        {"caches", json::array({{{"level", 1}, {"type", "data"}, {"size_bytes", 32768}},
                                {{"level", 1}, {"type", "instruction"}, {"size_bytes", 32768}},
                                {{"level", 2}, {"type", "unified"}, {"size_bytes", 1048576}},
                                {{"level", 3}, {"type", "unified"}, {"size_bytes", 33554432}}})},
        {"caches_given", false},
        {"virtual_machine", false},
        {"hypervisor", nullptr},
        {"os", "Test System 1"},
        {"start_utc", "2024-01-02T03:04:05Z"}};
    EXPECT_EQ(record, expected);

    const json unknown =
        parsed(jsonRunRecord(RunHeader{"quillory", "words", "", "", {1}}, MachineFacts{}));
    EXPECT_EQ(unknown["kernel_asked"], "words");
    for (const char* field :
         {"instructions", "processor", "logical_cpus", "caches", "os", "start_utc", "hypervisor"})
        EXPECT_TRUE(unknown[field].is_null()) << field;

    // A guest, and sizes given by hand for the ones its system reports.
    MachineFacts guest = fixedFacts();
    guest.cachesGiven = true;
    guest.virtualMachine = {true, "KVMKVMKVM"};
    const json said = parsed(jsonRunRecord(run, guest));
    EXPECT_EQ(said["caches_given"], true);
    EXPECT_EQ(said["virtual_machine"], true);
    EXPECT_EQ(said["hypervisor"], "KVMKVMKVM");
    guest.virtualMachine = {true, ""};
    EXPECT_TRUE(parsed(jsonRunRecord(run, guest))["hypervisor"].is_null());
}

TEST(Records, AnyTextBecomesAValidJsonString) {
    std::string every;
    for (int c = 1; c < 256; ++c) every += static_cast<char>(c);
    const json value = parsed(jsonString(every));
    ASSERT_TRUE(value.is_string());
    const std::string back = value.get<std::string>();
    // ASCII comes back as it was; a byte that is no UTF-8 as the replacement
    // character; and the line itself is ASCII.
    for (const char c : jsonString(every)) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << int(c);
    const std::string replacement = "\xef\xbf\xbd";
    EXPECT_EQ(back.substr(0, 127), every.substr(0, 127));
    EXPECT_EQ(back.substr(127, 3), replacement);
    EXPECT_EQ(back.size(), 127u + 3u * 128u) << "0x80 to 0xFF, each replaced";
}

TEST(Records, AUtf8NameKeepsItsCharacters) {
    // A processor name as Linux gives it, and one in Chinese: written as
    // escapes of their characters (never of their bytes), read back as they were.
    const struct {
        std::string name;
        std::string written;
    } cases[] = {{"Intel\xc2\xae Xeon\xc2\xae Gold", "\"Intel\\u00ae Xeon\\u00ae Gold\""},
                 {"\xe5\x9b\xbe\xe8\xa1\xa8", "\"\\u56fe\\u8868\""}};
    for (const auto& c : cases) {
        EXPECT_EQ(jsonString(c.name), c.written);
        EXPECT_EQ(parsed(jsonString(c.name)).get<std::string>(), c.name);
    }
}

TEST(Records, CsvHasAHeaderAndOneColumnPerField) {
    EXPECT_EQ(csvHeader(),
              "test,size,cycle,bytes,milliseconds,bytes_per_second,size_bytes,gb_per_second,"
              "threads,kernel,total_bytes,nanoseconds,pages");
    EXPECT_EQ(csvRecord(3, 2, 4, tallyOf(10485760000ull, 1000)),
              "Mem Copy,100,4,10485760000,1000,10485760000,104857600,10.00,1,words,209715200,,");
    EXPECT_EQ(csvRecord(1, 3, 1, tallyOf(10485760000ull, 1001)),
              "Zero Memory,1000,1,10485760000,1001,10475284715,1048576000,9.99,1,words,"
              "2097152000,,");
    EXPECT_EQ(csvRecord(catalogueSelection(1, 3), 1, tallyOf(10485760000ull, 1001), 1000600000),
              "Zero Memory,1000,1,10485760000,1001,10479472316,1048576000,9.99,1,words,"
              "2097152000,1000600000,");
}

TEST(Records, GigabytesAreThoseOfTheDialogsLine) {
    PlainLocale plain;
    for (const CycleTally& t : TALLIES) {
        const std::string line = composeResultLine(t, 1, plain);
        EXPECT_EQ(dialogGigabytes(t), line.substr(0, line.find(' '))) << line;
    }
    EXPECT_EQ(dialogGigabytes(tallyOf(1, 0)), "");  // "inf" is no figure
}

}  // namespace
