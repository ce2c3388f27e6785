/*
 * Turns the tally of a measured cycle into a json object or csv row, and reduces the GB / sec.
 * values of many cycles to minimum, median and maximum. The summary line words such statistics for
 * one selection; the table computes them per cell from raw samples that the caller has stored in
 * the nested vectors of emptyMedianTable. No state is kept between calls.
 */
#include "console/cycle_report.h"

#include <algorithm>

#include "engine/catalogue.h"
#include "engine/result_line.h"

namespace {

// The backslash goes in just before the character it escapes. Other characters pass unchanged, so
// the text must hold no control characters.
std::string jsonString(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// Text already as wide as the column comes back whole: a long figure shifts its row instead of
// losing digits.
std::string padLeft(const std::string& text, std::size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string padRight(const std::string& text, std::size_t width) {
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

}  // namespace

std::string twoDecimals(double value) { return fixedTwoDecimals(value); }

std::string jsonRecord(int testIndex, int sizeIndex, int cycle, const CycleTally& tally) {
    return "{\"test\":" + jsonString(testKindAt(testIndex).text) +
           ",\"size\":" + std::to_string(sizeChoiceAt(sizeIndex).megabytes) +
           ",\"cycle\":" + std::to_string(cycle) +
           ",\"bytes\":" + std::to_string(tally.totalBytes) +
           ",\"milliseconds\":" + std::to_string(tally.elapsedMs) +
           ",\"bytes_per_second\":" + std::to_string(bytesPerSecond(tally)) + "}";
}

std::string csvHeader() { return "test,size,cycle,bytes,milliseconds,bytes_per_second"; }

// The values follow the column order of csvHeader, so the two have to change together. The test's
// text goes in unquoted and must hold no comma.
std::string csvRecord(int testIndex, int sizeIndex, int cycle, const CycleTally& tally) {
    return std::string(testKindAt(testIndex).text) + "," +
           std::to_string(sizeChoiceAt(sizeIndex).megabytes) + "," + std::to_string(cycle) + "," +
           std::to_string(tally.totalBytes) + "," + std::to_string(tally.elapsedMs) + "," +
           std::to_string(bytesPerSecond(tally));
}

// Works on its own copy, because the sort would otherwise reorder the caller's samples.
CycleStats statsOf(std::vector<double> gigabytes) {
    CycleStats stats;
    stats.cycles = static_cast<int>(gigabytes.size());
    // front() and back() need at least one value. With none, the zeros of CycleStats stand, and
    // cycles = 0 tells them from measured ones.
    if (gigabytes.empty()) return stats;
    std::sort(gigabytes.begin(), gigabytes.end());
    // For 4 values mid is 2, so the median averages elements 1 and 2; for 3 values mid is 1, the
    // middle one.
    const std::size_t mid = gigabytes.size() / 2;
    stats.minimum = gigabytes.front();
    stats.maximum = gigabytes.back();
    stats.median =
        gigabytes.size() % 2 ? gigabytes[mid] : (gigabytes[mid - 1] + gigabytes[mid]) / 2;
    return stats;
}

std::string summaryLine(int testIndex, int sizeIndex, const CycleStats& stats) {
    std::string line = std::string("Summary: ") + testKindAt(testIndex).text + " on " +
                       sizeChoiceAt(sizeIndex).text + ", ";
    if (stats.cycles == 0) return line + "no cycle completed";
    return line + std::to_string(stats.cycles) + (stats.cycles == 1 ? " cycle" : " cycles") +
           ": min " + twoDecimals(stats.minimum) + ", median " + twoDecimals(stats.median) +
           ", max " + twoDecimals(stats.maximum) + " GB / sec.";
}

MedianTable emptyMedianTable() {
    return MedianTable(TEST_COUNT, std::vector<std::vector<double>>(SIZE_COUNT));
}

std::vector<std::string> medianTableLines(const MedianTable& samples, int cyclesEach) {
    std::size_t nameWidth = 0;
    for (const TestKind& kind : TEST_KINDS)
        nameWidth = std::max(nameWidth, std::string(kind.text).size());
    // Leaves two blanks before a heading such as "1000 MB".
    constexpr std::size_t CELL = 9;

    std::vector<std::string> lines;
    lines.push_back("Median GB / sec. over " + std::to_string(cyclesEach) +
                    (cyclesEach == 1 ? " cycle" : " cycles"));
    std::string header = padRight("", nameWidth);
    for (const SizeChoice& size : SIZE_CHOICES)
        header += padLeft(std::to_string(size.megabytes) + " MB", CELL);
    lines.push_back(header);
    for (int t = 0; t < TEST_COUNT; ++t) {
        std::string row = padRight(TEST_KINDS[t].text, nameWidth);
        for (int s = 0; s < SIZE_COUNT; ++s) {
            const std::vector<double>& cell = samples.at(t).at(s);
            row += padLeft(cell.empty() ? "-" : twoDecimals(statsOf(cell).median), CELL);
        }
        lines.push_back(row);
    }
    return lines;
}
