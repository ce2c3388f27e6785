/*
 * Turns figures that are already measured into text: summary lines, the median table, the STREAM
 * figure and the notes on how far a team's threads were apart. The functions keep no state and
 * print nothing; each result depends on the arguments and the engine's fixed tables. An empty
 * string or an empty list of notes tells the caller that there is nothing to show. Guards for
 * missing or out-of-range figures come before the divisions and conversions that rely on them.
 */
#include "console/report/cycle_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/cli/console_text.h"
#include "engine/catalogue.h"
#include "engine/result_line.h"

namespace {

// Text as wide as the column or wider comes back uncut. The comparison also keeps the unsigned
// subtraction from wrapping round.
std::string padLeft(const std::string& text, std::size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string padRight(const std::string& text, std::size_t width) {
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

// Tenths with a point and groups of three: "41,230.5", whatever the locale.
std::string groupedTenths(double value) {
    // Rounding once, before the split, lets a carry reach the whole part: 999.96 becomes 10000
    // tenths and prints as "1,000.0". The value must not be negative, which streamCountingLine
    // checks first.
    const long long tenths = std::llround(value * 10);
    std::string whole = std::to_string(tenths / 10);
    // Works from the right, so an inserted comma never shifts a position still to be visited:
    // "1234567" becomes "1234,567" at 7, then "1,234,567" at 4, and the loop ends at 1.
    for (std::size_t at = whole.size(); at > 3; at -= 3) whole.insert(at - 3, ",");
    return whole + "." + std::to_string(tenths % 10);
}

}  // namespace

double streamMegabytesPerSecond(const TestRow& test, double gigabytesPerSecond) {
    // Our figure counts the bytes written, or those read where a test writes nothing. Two reads
    // and one write therefore give a traffic factor of 3 / 1 = 3, a test that only reads gives 1,
    // and a row with neither gives 0 instead of a division by zero.
    const int counted = test.writes > 0 ? test.writes : test.reads;
    const double traffic = counted > 0 ? double(test.reads + test.writes) / counted : 0;
    return gigabytesPerSecond * RESULT_LINE_GB * traffic / 1e6;
}

std::string streamCountingLine(const TestRow& test, const CycleStats& stats) {
    if (!test.streamName || stats.cycles == 0) return "";
    const double best = streamMegabytesPerSecond(test, stats.maximum);
    // The upper bound also keeps the tenths in groupedTenths, at most 10^16, within a long long.
    if (!std::isfinite(best) || best < 0 || best > 1e15) return "";
    return std::string(test.streamName) + ": " + groupedTenths(best) +
           " MB/s in STREAM's counting (bytes read and written, MB = 10^6 bytes, the best of " +
           std::to_string(stats.cycles) + (stats.cycles == 1 ? " cycle)" : " cycles)");
}

std::string twoDecimals(double value) { return fixedTwoDecimals(value); }

std::string fixedOrDash(double value, int decimals) {
    // Must come before llround, whose result is unspecified for a value that does not fit. With 3
    // decimals the scaled value is at most 10^18, which a long long holds.
    if (!std::isfinite(value) || value < 0 || value > 1e15) return "-";
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const long long units = std::llround(value * static_cast<double>(scale));
    std::string fraction = std::to_string(units % scale);
    fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
    return std::to_string(units / scale) + (decimals ? "." + fraction : "");
}

std::string summaryLine(int testIndex, int sizeIndex, const CycleStats& stats) {
    return summaryLine(testKindAt(testIndex).text, sizeChoiceAt(sizeIndex).text, stats);
}

std::string threadSpreadLine(const std::vector<double>& threadMedians) {
    // With two or more entries both iterators below are sure to point at an element.
    if (threadMedians.size() < 2) return "";
    const auto [low, high] = std::minmax_element(threadMedians.begin(), threadMedians.end());
    // In tenths of a percent, whole: no locale reaches the figure.
    const long tenths = *high > 0 ? std::lround((*high - *low) / *high * 1000) : 0;
    // For 2.31 and 2.52 the gap is 0.21 / 2.52 * 1000 = 83.3, rounded to 83 tenths and printed as
    // "8.3 %".
    return "Threads: " + std::to_string(threadMedians.size()) + ", slowest " + twoDecimals(*low) +
           ", fastest " + twoDecimals(*high) + " GB / sec. each, " + std::to_string(tenths / 10) +
           "." + std::to_string(tenths % 10) + " % apart";
}

namespace {

std::string threads(int count) {
    return std::to_string(count) + (count == 1 ? " thread" : " threads");
}

// Why one thread of a team may have measured less than the others, from
// what the run knows; the likeliest first.
std::vector<std::string> slowReasons(const TeamSpread& team) {
    std::vector<std::string> reasons;
    const int size = static_cast<int>(team.medians.size());
    // One bound thread is enough to count the team as pinned; an empty `cpus` counts as not
    // pinned.
    const bool pinned =
        std::any_of(team.cpus.begin(), team.cpus.end(), [](int cpu) { return cpu >= 0; });
    if (!team.others.empty())
        reasons.push_back(team.others + ": other programs were using the CPUs");
    if (!pinned)
        reasons.push_back(
            "the threads were not pinned: the system may have put two on one CPU "
            "or moved them");
    // A core count of 0 means unknown and gives no reason. 16 threads on 8 cores do give one, 8 on
    // 8 do not.
    if (team.cores > 0 && size > team.cores)
        reasons.push_back(threads(size) + " on " + std::to_string(team.cores) +
                          (team.cores == 1 ? " core" : " cores") + ": some share a core");
    // The fallback keeps the list from being empty, so the note in teamSpreadNotes always names at
    // least one reason.
    if (reasons.empty())
        reasons.push_back(
            "no high load was seen: another program, the system or, in a virtual machine, the "
            "host may still have taken its CPU for a while");
    return reasons;
}

}  // namespace

std::vector<std::string> teamSpreadNotes(const TeamSpread& team) {
    std::vector<std::string> notes;
    if (team.medians.size() < 2) return notes;
    const auto low = std::min_element(team.medians.begin(), team.medians.end());
    const double fastest = *std::max_element(team.medians.begin(), team.medians.end());
    // This position also indexes `cpus`, so both vectors must be in the team's order. It counts
    // from 0, while the note prints it from 1; of equally slow threads the first is named.
    const auto slowest = static_cast<std::size_t>(low - team.medians.begin());
    const int size = static_cast<int>(team.medians.size());
    // Testing `fastest` first avoids dividing by zero. The limit itself counts: 1.5 against 2.0 is
    // exactly 0.25 and gets a note.
    if (fastest > 0 && (fastest - *low) / fastest >= THREADS_APART) {
        // `cpus` may be shorter than `medians`; a thread without an entry is treated like an
        // unbound one, and the note leaves out its CPU.
        const int cpu = slowest < team.cpus.size() ? team.cpus[slowest] : -1;
        std::string note =
            "Note: thread " + std::to_string(slowest + 1) + " of " + std::to_string(size) +
            (cpu >= 0 ? " (CPU " + std::to_string(cpu) + ")" : "") + " was the slowest, " +
            twoDecimals(*low) + " GB / sec. against " + twoDecimals(fastest);
        for (const std::string& reason : slowReasons(team)) note += "; " + reason;
        notes.push_back(note + ".");
    }
    // As the lines show them: a total that only looks equal needs no word.
    if (std::llround(team.teamMedian * 100) < std::llround(fastest * 100)) {
        std::string lag;
        // A shorter lag would print as "0.0 ms", so it is left out.
        if (team.lagMs >= 0.05) {
            char text[32];
            std::snprintf(text, sizeof text, "%.1f", team.lagMs);
            lag = " (here " + std::string(text) + " ms after the first's)";
        }
        notes.push_back(
            "Note: all " + threads(size) + " together made " + twoDecimals(team.teamMedian) +
            " GB / sec., less than the fastest thread's own " + twoDecimals(fastest) +
            ": a thread's figure is its bytes over the time from the common start to its own "
            "end, the total is every thread's bytes over the time to the last thread's end" +
            lag +
            ", so threads that end late, or move few bytes while the others wait, hold the "
            "total below the sum of the threads' figures.");
    }
    return notes;
}

std::string summaryLine(const std::string& testText, const std::string& sizeLabel,
                        const CycleStats& stats) {
    std::string line = "Summary: " + testText + " on " + sizeLabel + ", ";
    // Returns before the figures, whose initial zeros would otherwise read as measured speeds.
    if (stats.cycles == 0) return line + "no cycle completed";
    return line + std::to_string(stats.cycles) + (stats.cycles == 1 ? " cycle" : " cycles") +
           ": min " + twoDecimals(stats.minimum) + ", median " + twoDecimals(stats.median) +
           ", max " + twoDecimals(stats.maximum) + " GB / sec. " + GB_NOTE;
}

// Sets up every [test][size] cell with no samples. medianTableLines reads with at(), so a table
// smaller than this one makes it throw.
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
    // Header and rows use the same `nameWidth` and CELL, which keeps the columns in line.
    for (const SizeChoice& size : SIZE_CHOICES)
        header += padLeft(std::to_string(size.megabytes) + " MB", CELL);
    lines.push_back(header);
    std::vector<std::string> notes;
    for (int t = 0; t < TEST_COUNT; ++t) {
        // A result of 0 or more is the index of the earlier test whose row already stands for this
        // kernel. The remark is held back in `notes` and added after the last row, so that it does
        // not break up the table.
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
