#include "console/report/cycle_report.h"

#include <algorithm>
#include <cmath>

#include "console/cli/console_text.h"
#include "engine/catalogue.h"
#include "engine/result_line.h"

namespace {

std::string padLeft(const std::string& text, std::size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string padRight(const std::string& text, std::size_t width) {
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

// Tenths with a point and groups of three: "41,230.5", whatever the locale.
std::string groupedTenths(double value) {
    const long long tenths = std::llround(value * 10);
    std::string whole = std::to_string(tenths / 10);
    for (std::size_t at = whole.size(); at > 3; at -= 3) whole.insert(at - 3, ",");
    return whole + "." + std::to_string(tenths % 10);
}

}  // namespace

double streamMegabytesPerSecond(const TestRow& test, double gigabytesPerSecond) {
    const int counted = test.writes > 0 ? test.writes : test.reads;
    const double traffic = counted > 0 ? double(test.reads + test.writes) / counted : 0;
    return gigabytesPerSecond * RESULT_LINE_GB * traffic / 1e6;
}

std::string streamCountingLine(const TestRow& test, const CycleStats& stats) {
    if (!test.streamName || stats.cycles == 0) return "";
    const double best = streamMegabytesPerSecond(test, stats.maximum);
    if (!std::isfinite(best) || best < 0 || best > 1e15) return "";
    return std::string(test.streamName) + ": " + groupedTenths(best) +
           " MB/s in STREAM's counting (bytes read and written, MB = 10^6 bytes, the best of " +
           std::to_string(stats.cycles) + (stats.cycles == 1 ? " cycle)" : " cycles)");
}

std::string twoDecimals(double value) { return fixedTwoDecimals(value); }

std::string summaryLine(int testIndex, int sizeIndex, const CycleStats& stats) {
    return summaryLine(testKindAt(testIndex).text, sizeChoiceAt(sizeIndex).text, stats);
}

std::string threadSpreadLine(const std::vector<double>& threadMedians) {
    if (threadMedians.size() < 2) return "";
    const auto [low, high] = std::minmax_element(threadMedians.begin(), threadMedians.end());
    // In tenths of a percent, whole: no locale reaches the figure.
    const long tenths = *high > 0 ? std::lround((*high - *low) / *high * 1000) : 0;
    return "Threads: " + std::to_string(threadMedians.size()) + ", slowest " + twoDecimals(*low) +
           ", fastest " + twoDecimals(*high) + " GB / sec. each, " + std::to_string(tenths / 10) +
           "." + std::to_string(tenths % 10) + " % apart";
}

std::string summaryLine(const std::string& testText, const std::string& sizeLabel,
                        const CycleStats& stats) {
    std::string line = "Summary: " + testText + " on " + sizeLabel + ", ";
    if (stats.cycles == 0) return line + "no cycle completed";
    return line + std::to_string(stats.cycles) + (stats.cycles == 1 ? " cycle" : " cycles") +
           ": min " + twoDecimals(stats.minimum) + ", median " + twoDecimals(stats.median) +
           ", max " + twoDecimals(stats.maximum) + " GB / sec. " + GB_NOTE;
}

MedianTable emptyMedianTable() {
    return MedianTable(TEST_COUNT, std::vector<std::vector<double>>(SIZE_COUNT));
}

std::vector<std::string> medianTableLines(const MedianTable& samples, int cyclesEach) {
    std::size_t nameWidth = 0;
    for (const TestKind& kind : TEST_KINDS)
        nameWidth = std::max(nameWidth, std::string(kind.text).size());
    constexpr std::size_t CELL = 9;

    std::vector<std::string> lines;
    lines.push_back("Median GB / sec. over " + std::to_string(cyclesEach) +
                    (cyclesEach == 1 ? " cycle " : " cycles ") + GB_NOTE);
    std::string header = padRight("", nameWidth);
    for (const SizeChoice& size : SIZE_CHOICES)
        header += padLeft(std::to_string(size.megabytes) + " MB", CELL);
    lines.push_back(header);
    std::vector<std::string> notes;
    for (int t = 0; t < TEST_COUNT; ++t) {
        const int same = earlierTestOfSameKernel(t);
        if (same >= 0) {
            notes.push_back(std::string(TEST_KINDS[t].text) + " runs the same kernel as " +
                            TEST_KINDS[same].text + ": measured once, as " + TEST_KINDS[same].text +
                            ".");
            continue;
        }
        std::string row = padRight(TEST_KINDS[t].text, nameWidth);
        for (int s = 0; s < SIZE_COUNT; ++s) {
            const std::vector<double>& cell = samples.at(t).at(s);
            row += padLeft(cell.empty() ? "-" : twoDecimals(statsOf(cell).median), CELL);
        }
        lines.push_back(row);
    }
    lines.insert(lines.end(), notes.begin(), notes.end());
    return lines;
}
