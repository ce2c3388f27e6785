/*
 * Builds the STREAM table or the table of peak bandwidth by mix, as lines for people, json records
 * or csv rows. The table's kind decides both the layout and the record's fields; recordOf() makes
 * that choice once for json and csv, so the two formats carry the same fields. A row holds two
 * separate measurements: `samples`, the rates of the cycles, and `passSeconds`, the times of
 * barrier-paced passes, which only the STREAM side uses. Either may be empty and then shows as
 * "-", null or an empty csv field.
 */
#include "console/report/mix_table.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "console/report/cycle_report.h"
#include "console/report/json_record.h"
#include "console/report/svg_chart.h"
#include "engine/buffer_size.h"
#include "engine/result_line.h"

namespace {

std::string padLeft(const std::string& text, std::size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string padRight(const std::string& text, std::size_t width) {
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

double mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

// What the row's passes store with; a test that only reads stores nothing.
std::string rowStores(const Selection& selection) {
    return selection.test->writes ? storesOf(selection.kernel) : "no stores";
}

// The kernel of every row, "kernel words (plain stores)", or where a trial
// chose each row's: "kernels by a trial: Copy stream (non-temporal
// stores), Scale avx2 (plain stores)...".
std::string kernelText(const MixTable& table) {
    // Needs at least one row; runText() returns before calling it when there are none.
    const std::string& first = table.rows.front().selection.kernel;
    const bool one = std::all_of(table.rows.begin(), table.rows.end(),
                                 [&](const MixRow& row) { return row.selection.kernel == first; });
    if (one) return "kernel " + first + " (" + storesOf(first) + ")";
    std::string text = "kernels by a trial:";
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const Selection& s = table.rows[i].selection;
        text += std::string(i ? ", " : " ") + table.rows[i].mix + " " + s.kernel + " (" +
                rowStores(s) + ")";
    }
    return text;
}

// What the rows were measured with: "15 threads, 68 MiB buffers each (1 GiB
// a buffer in all), kernel words (plain stores)".
std::string runText(const MixTable& table) {
    if (table.rows.empty()) return "nothing measured";
    // Thread count and buffer size are taken from the first row and speak for the whole table, so
    // rows must share them. The total is one thread's buffer times the team: 64 MiB on 4 threads
    // is 256 MiB.
    const Selection& s = table.rows.front().selection;
    return std::to_string(s.threads) + (s.threads == 1 ? " thread" : " threads") + ", " +
           s.sizeLabel() + " buffers each (" + binarySize(s.bytes * std::uint64_t(s.threads)) +
           " a buffer in all), " + kernelText(table);
}

std::string cyclesText(int cycles) {
    return std::to_string(cycles) + (cycles == 1 ? " cycle" : " cycles");
}

// What ran, the rows of the same instructions together: "Instructions:
// Copy: rep movsl; Scale, Add, Triad: doubles, the compiler's loop".
std::string instructionsLine(const MixTable& table) {
    // A list searched from the front, not a map, so groups keep the order of their first row: Copy
    // with A, Scale with B, Add with A gives "Copy, Add: A; Scale: B".
    std::vector<std::pair<std::string, std::string>> groups;
    for (const MixRow& row : table.rows) {
        auto same = std::find_if(groups.begin(), groups.end(), [&](const auto& group) {
            return group.first == row.selection.instructions;
        });
        if (same == groups.end())
            groups.emplace_back(row.selection.instructions, row.mix);
        else
            same->second += std::string(", ") + row.mix;
    }
    std::string line = "Instructions:";
    for (std::size_t i = 0; i < groups.size(); ++i)
        line += std::string(i ? "; " : " ") + groups[i].second + ": " + groups[i].first;
    return line;
}

// STREAM's columns of a row: its best rate and the times of its passes.
struct PacedFigures {
    std::size_t passes = 0;
    double bestMegabytes = 0, avgSeconds = 0, minSeconds = 0, maxSeconds = 0;
};

PacedFigures pacedOf(const MixRow& row) {
    PacedFigures figures;
    const std::vector<double>& times = row.passSeconds;
    figures.passes = times.size();
    // minmax_element() returns the end iterator for an empty list, which must not be read, so the
    // zeros go back first.
    if (times.empty()) return figures;
    const auto [least, most] = std::minmax_element(times.begin(), times.end());
    figures.minSeconds = *least;
    figures.maxSeconds = *most;
    figures.avgSeconds = mean(times);
    // The best rate comes from the shortest pass: 1.5e9 bytes in 0.025 s are 6e10 bytes a second,
    // 60000 MB/s. A pass timed as 0 gives infinity instead of a division by zero.
    figures.bestMegabytes = *least > 0 ? bytesPerPass(row.selection) / *least / 1e6 : INFINITY;
    return figures;
}

// "Copy 212, Scale 180, Add 150, Triad 151": the passes each row's best is of.
std::string passesText(const MixTable& table) {
    std::string text;
    for (const MixRow& row : table.rows)
        text += (text.empty() ? "" : ", ") + std::string(row.mix) + " " +
                std::to_string(row.passSeconds.size());
    return text;
}

std::vector<std::string> streamLines(const MixTable& table) {
    // The four paced columns, 14, 11, 13 and 13 wide, add up to the 51 of the title above them; a
    // width changed in one place must be changed in the title and the rows too.
    std::vector<std::string> lines{
        "STREAM's table: " + runText(table),
        std::string(12, ' ') + padRight("STREAM's pacing: a barrier after every pass", 51) +
            "   Quillory: threads to the cycle's end",
        padRight("Function", 12) + padLeft("Best Rate MB/s", 14) + padLeft("Avg time", 11) +
            padLeft("Min time", 13) + padLeft("Max time", 13) + "   " +
            padLeft("GB / sec. median", 16) + " (min - max)"};
    for (const MixRow& row : table.rows) {
        const PacedFigures paced = pacedOf(row);
        // The paced half and the cycle half are tested apart, so a row can have one and show "-"
        // for the other.
        const bool timed = paced.passes > 0;
        std::string line = padRight(std::string(row.mix) + ":", 12) +
                           padLeft(timed ? fixedOrDash(paced.bestMegabytes, 1) : "-", 14) +
                           padLeft(timed ? fixedOrDash(paced.avgSeconds, 6) : "-", 11) +
                           padLeft(timed ? fixedOrDash(paced.minSeconds, 6) : "-", 13) +
                           padLeft(timed ? fixedOrDash(paced.maxSeconds, 6) : "-", 13) + "   ";
        const CycleStats stats = statsOf(row.samples);
        line += stats.cycles > 0
                    ? padLeft(twoDecimals(stats.median), 16) + " (" + twoDecimals(stats.minimum) +
                          " - " + twoDecimals(stats.maximum) + ")"
                    : padLeft("-", 16);
        lines.push_back(line);
    }
    lines.push_back(
        "STREAM's pacing: the threads wait for the slowest at a barrier after every pass; a "
        "time is one pass over every thread's arrays, from its release to the last thread's "
        "arrival; the best of the passes timed (" +
        passesText(table) + ").");
    lines.push_back(
        "Quillory: each thread runs its passes to the cycle's end, the bytes of all over the "
        "time to the last end; median, lowest and highest of " +
        cyclesText(table.cycles) + ", each of about a second, a paced one after each.");
    // The halves of a line differ in bytes and in unit: a copy, one byte read for each written, at
    // 10000 MB/s writes 5e9 bytes a second, 4.77 of the GB used here.
    lines.push_back(
        "STREAM's counting: bytes read and written, MB = 10^6 bytes. Quillory's: "
        "bytes written, GB = 1,048,576,000 bytes.");
    lines.push_back(instructionsLine(table));
    return lines;
}

std::vector<std::string> mixLines(const MixTable& table) {
    std::vector<std::string> lines{"Peak bandwidth by mix: " + runText(table),
                                   padRight("Mix", 19) + padRight("Test", 10) +
                                       padLeft("GB / sec. median", 16) + padLeft("min", 11) +
                                       "   " + padRight("max", 8) + padLeft("spread", 8)};
    for (const MixRow& row : table.rows) {
        const TestRow& test = *row.selection.test;
        const CycleStats stats = statsOf(row.samples);
        std::string line = padRight(row.mix, 19) + padRight(test.name, 10);
        if (stats.cycles == 0) {
            lines.push_back(line + padLeft("-", 16));
            continue;
        }
        // Taken from the raw stats: the traffic factor is the same for median, lowest and highest,
        // so it cancels out of the ratio. A negative range is shown as "-".
        const double range = relativeRange(stats);
        line += padLeft(twoDecimals(trafficGigabytes(test, stats.median)), 16) +
                padLeft(twoDecimals(trafficGigabytes(test, stats.minimum)), 11) + " - " +
                padRight(twoDecimals(trafficGigabytes(test, stats.maximum)), 8) +
                padLeft(range < 0 ? "-" : fixedOrDash(range * 100, 1) + " %", 8);
        lines.push_back(line);
    }
    lines.push_back(
        "GB / sec.: bytes read and written together, as the tests ask for them (a "
        "plain store's read of its line is not counted), GB = 1,048,576,000 bytes;");
    lines.push_back("median, lowest and highest of " + cyclesText(table.cycles) +
                    "; spread: (highest - lowest) / median.");
    lines.push_back(instructionsLine(table));
    return lines;
}

// Parses the very text the table prints, so record and table round alike; "-" is no number and
// becomes null.
Json figure(double value, int decimals) {
    const std::string text = fixedOrDash(value, decimals);
    return text == "-" ? Json(nullptr) : Json::parse(text);
}

// What every record of a row says: the test, the buffers, the team and the kernel.
Json rowRecord(const MixTable& table, const MixRow& row, const CycleStats& stats) {
    // Keys are set for every row, with null for what was not measured: csvMixRows() takes its
    // header from the first record, so a key set for some rows only would shift the others'
    // fields.
    const Selection& s = row.selection;
    Json record;
    record["record"] = table.kind == TableKind::Stream ? "stream" : "mix";
    record[table.kind == TableKind::Stream ? "function" : "mix"] = row.mix;
    record["test"] = s.test->name;
    record["reads"] = s.test->reads;
    record["writes"] = s.test->writes;
    record["threads"] = s.threads;
    record["kernel"] = s.kernel;
    record["stores"] = rowStores(s);
    record["instructions"] = s.instructions;
    record["size_bytes"] = s.bytes;
    record["cycles"] = stats.cycles;
    return record;
}

Json streamRecord(const MixTable& table, const MixRow& row) {
    const CycleStats stats = statsOf(row.samples);
    const bool any = stats.cycles > 0;
    const PacedFigures paced = pacedOf(row);
    const bool timed = paced.passes > 0;
    Json record = rowRecord(table, row, stats);
    record["pacing"] = "a barrier after every pass";
    record["passes"] = paced.passes;
    record["best_mb_per_second"] = timed ? figure(paced.bestMegabytes, 1) : Json(nullptr);
    record["avg_seconds"] = timed ? figure(paced.avgSeconds, 6) : Json(nullptr);
    record["min_seconds"] = timed ? figure(paced.minSeconds, 6) : Json(nullptr);
    record["max_seconds"] = timed ? figure(paced.maxSeconds, 6) : Json(nullptr);
    // Rounded as the summary's record rounds them, so the two agree to the digit.
    record["median_gb_per_second"] = any ? Json::parse(twoDecimals(stats.median)) : Json(nullptr);
    record["min_gb_per_second"] = any ? Json::parse(twoDecimals(stats.minimum)) : Json(nullptr);
    record["max_gb_per_second"] = any ? Json::parse(twoDecimals(stats.maximum)) : Json(nullptr);
    return record;
}

Json mixRecord(const MixTable& table, const MixRow& row) {
    const CycleStats stats = statsOf(row.samples);
    const bool any = stats.cycles > 0;
    const TestRow& test = *row.selection.test;
    Json record = rowRecord(table, row, stats);
    record["counted"] = "bytes read and written";
    record["median_traffic_gb_per_second"] =
        any ? figure(trafficGigabytes(test, stats.median), 2) : Json(nullptr);
    record["min_traffic_gb_per_second"] =
        any ? figure(trafficGigabytes(test, stats.minimum), 2) : Json(nullptr);
    record["max_traffic_gb_per_second"] =
        any ? figure(trafficGigabytes(test, stats.maximum), 2) : Json(nullptr);
    return record;
}

Json recordOf(const MixTable& table, const MixRow& row) {
    return table.kind == TableKind::Stream ? streamRecord(table, row) : mixRecord(table, row);
}

std::string csvField(const Json& value) {
    // Null leaves the field empty; dump() would write the word null.
    if (value.is_null()) return "";
    if (value.is_string()) {
        // Quoted only when a comma or a quote would split or end the field.
        const std::string text = value.get<std::string>();
        if (text.find_first_of(",\"") == std::string::npos) return text;
        std::string quoted = "\"";
        // A quote inside the field is doubled, so that it does not end it: a"b,c becomes "a""b,c".
        // Both arms are strings because the conditional needs one type for a single character and
        // a pair.
        for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        return quoted + "\"";
    }
    return value.dump();
}

}  // namespace

// Names are matched whole; any other kernel, known or not, counts as one with plain stores.
std::string storesOf(const std::string& kernel) {
    if (kernel == "stream") return "non-temporal stores";
    if (kernel == "libc") return "the C library's, which may store past the caches";
    return "plain stores";
}

// A rate counts the bytes written, or those read when the test writes nothing, and is scaled up to
// both. With 2 reads and 1 write, 10 GB / sec. becomes 10 * 3 / 1 = 30; with 1 read alone it stays
// 10. A test with neither gives 0, not a division by zero. The product comes first and is a
// double, so no part is an integer division.
double trafficGigabytes(const TestRow& test, double gigabytesPerSecond) {
    const int counted = test.writes > 0 ? test.writes : test.reads;
    return counted > 0 ? gigabytesPerSecond * (test.reads + test.writes) / counted : 0;
}

// The bytes of the whole team in one pass: one thread's, read and written, times the threads. The
// sum is made a double before that multiplication, so the product cannot overflow an integer.
// pacedOf() divides it by a pass's time.
double bytesPerPass(const Selection& selection) {
    const TestRow& test = *selection.test;
    return static_cast<double>(bytesRead(test, selection.bytes) +
                               bytesWritten(test, selection.bytes)) *
           selection.threads;
}

std::vector<std::string> mixTableLines(const MixTable& table) {
    return table.kind == TableKind::Stream ? streamLines(table) : mixLines(table);
}

std::vector<std::string> jsonMixRecords(const MixTable& table) {
    std::vector<std::string> records;
    for (const MixRow& row : table.rows) records.push_back(jsonLine(recordOf(table, row)));
    return records;
}

// An empty table yields no rows at all, not even the header.
std::vector<std::string> csvMixRows(const MixTable& table) {
    std::vector<std::string> rows;
    for (const MixRow& row : table.rows) {
        // Held in a variable because items() refers to the record it walks. Header and line walk
        // it the same way, so names and values stay in step.
        const Json record = recordOf(table, row);
        if (rows.empty()) {
            std::string header;
            for (const auto& field : record.items())
                header += (header.empty() ? "" : ",") + field.key();
            rows.push_back(header);
        }
        std::string line;
        // A flag, not line.empty() in the manner of the header: an empty first value would leave
        // the line empty, and the comma after it would be lost.
        bool first = true;
        for (const auto& field : record.items()) {
            line += (first ? "" : ",") + csvField(field.value());
            first = false;
        }
        rows.push_back(line);
    }
    return rows;
}
