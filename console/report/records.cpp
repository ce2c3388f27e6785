/*
 * Builds the json and csv records of a run from its selection, cycle tallies and statistics. Each
 * cycle's GB figure is first cut out of the dialog's own result line, and that text then decides
 * whether a byte figure is given at all, so both are present or the byte figure is absent. Figures
 * that are missing or cannot be held become null in json and an empty field in csv. The functions
 * keep no state between calls; the catalogue overloads look up a selection and pass it on to the
 * full ones.
 */
#include "console/report/records.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "console/cli/console_text.h"
#include "console/report/json_record.h"
#include "console/report/pages_text.h"
#include "engine/catalogue.h"
#include "engine/result_line.h"

namespace {

// A locale that answers nothing: the result line's byte figure stays plain.
class NoLocale : public LocaleSource {
public:
    bool localeInfo(LocaleItem, char*, int) override { return false; }
    bool formatNumber(const char*, const NumberFormat&, char*, int) override { return false; }
};

// Accepts digits with exactly one point between them: "10.00" passes, while "10", ".5", "5.",
// "1.2.3" and anything with a sign, a letter or a space fail.
bool isDecimal(const std::string& text) {
    const auto point = text.find('.');
    if (point == 0 || point == std::string::npos || point + 1 == text.size()) return false;
    return text.find_first_not_of("0123456789.") == std::string::npos &&
           text.find('.', point + 1) == std::string::npos;
}

// Figures as json numbers: the decimal the dialog shows, null where it shows none.
// (json's own reading of the digits, whatever the locale.)
Json jsonFigure(const std::string& decimal) {
    // Parses the text as it stands, so callers pass either an empty string or one that isDecimal
    // has accepted, as dialogGigabytes returns.
    return decimal.empty() ? Json(nullptr) : Json::parse(decimal);
}

Json jsonFigure(double value) {
    // json has no way to write NaN or infinity, so those become null.
    return std::isfinite(value) ? Json::parse(twoDecimals(value)) : Json(nullptr);
}

Json wholeRate(double perSecond) {
    // The limit is 2 to the 64th; converting a double at or above it, or a negative one of -1 or
    // less, to the 64-bit type is undefined, hence the checks before the cast. The fraction is
    // dropped: 1234.9 gives 1234.
    return std::isfinite(perSecond) && perSecond >= 0 && perSecond < 18446744073709551616.0
               ? Json(static_cast<std::uint64_t>(perSecond))
               : Json(nullptr);
}

Json textOrNull(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

std::string fixedThree(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// Fills in the fields that cycle and summary records have in common, so that both describe a
// selection in the same way.
void addSelection(Json& record, const Selection& selection) {
    record["test"] = selection.testText();
    // Goes in through the parser so that it becomes a json value rather than a quoted string;
    // sizeField therefore has to be valid json text, and the csv row uses the same text unquoted.
    record["size"] = Json::parse(selection.sizeField());
    record["size_bytes"] = selection.bytes;
    record["total_bytes"] = selection.totalBytes();
    record["threads"] = selection.threads;
    record["kernel"] = selection.kernel;
    record["instructions"] = selection.instructions;
    // What the system gave, read once the buffers were touched.
    record["pages"] = textOrNull(pagesName(selection.pages));
    const double huge = hugePageFraction(selection.pages);
    // The negative value by which hugePageFraction says unknown must not reach the record as a
    // share.
    record["huge_page_fraction"] = huge < 0 ? Json(nullptr) : Json::parse(fixedThree(huge));
}

// The byte figure only where the dialog shows a number for the cycle too, and
// only while a 64-bit count holds it: a record never shows a clamped figure.
// On the finer clock where the cycle was timed on it: whole milliseconds
// would move a short cycle's figure in steps of a few tenths of a percent.
std::string bytesPerSecondText(const CycleTally& tally, const std::string& gigabytes,
                               std::uint64_t nanoseconds) {
    // No dialog figure means no byte figure, whichever clock timed the cycle.
    if (gigabytes.empty()) return "";
    // Zero means that the finer clock gave nothing, and it must not become the divisor. For
    // example, 1000000000 bytes in 50000000 ns gives 20000000000 bytes per second.
    if (nanoseconds) {
        const double perSecond =
            static_cast<double>(tally.totalBytes) * 1e9 / static_cast<double>(nanoseconds);
        // Written as a negated comparison so that NaN is turned away together with figures too
        // large for 64 bits.
        if (!(perSecond < 18446744073709551616.0)) return "";
        return std::to_string(static_cast<std::uint64_t>(perSecond));
    }
    // The range is judged on the floating-point figure, before the integer from bytesPerSecond is
    // used.
    const double perSecond = gigabytesPerSecond(tally) * RESULT_LINE_GB;
    if (!(perSecond < 18446744073709551616.0)) return "";
    return std::to_string(bytesPerSecond(tally));
}

}  // namespace

std::string dialogGigabytes(const CycleTally& tally) {
    NoLocale plain;
    // Composed without locale answers, so the figure can be read back as plain digits; the cycle
    // number 0 plays no part, since only the text before the unit is kept.
    const std::string line = composeResultLine(tally, 0, plain);
    // When the unit is not in the line, find returns npos and substr keeps the whole line, which
    // isDecimal then turns away unless it is a bare decimal.
    const std::string figure = line.substr(0, line.find(" GB / sec."));
    return isDecimal(figure) ? figure : "";
}

std::string jsonString(const std::string& text) { return jsonLine(Json(text)); }

std::string jsonRunRecord(const RunHeader& run, const MachineFacts& facts) {
    // Starts as null rather than as an empty array, so a machine without cache levels to list gets
    // null; the first push_back makes it an array.
    Json caches = nullptr;
    for (const CacheLevel& cache : facts.caches) {
        Json level;
        level["level"] = cache.level;
        level["type"] = cacheTypeName(cache.type);
        level["size_bytes"] = cache.bytes;
        caches.push_back(level);
    }
    Json record;
    record["record"] = "run";
    record["program"] = run.program;
    record["version"] = programVersion();
    record["kernel"] = run.kernel;
    // An empty kernelAsked falls back to the kernel that runs, so the field is filled in either
    // way.
    record["kernel_asked"] = run.kernelAsked.empty() ? run.kernel : run.kernelAsked;
    record["instructions"] = textOrNull(run.instructions);
    // The single "threads" figure is the largest count of the run: counts of 1, 2 and 8 give 8.
    // Starting at 1 covers an empty list; the full list follows in "thread_counts".
    int most = 1;
    for (int count : run.threadCounts) most = count > most ? count : most;
    record["threads"] = most;
    record["thread_counts"] = run.threadCounts;
    // Made an array at once, so that it stays a list even when no choice is given.
    Json pages = Json::array();
    for (PageChoice choice : run.pages) pages.push_back(pagesAskedName(choice));
    record["pages_asked"] = pages;
    record["processor"] = textOrNull(facts.processor);
    // A count of 0 means not known and is written as null.
    record["logical_cpus"] = facts.logicalCpus ? Json(facts.logicalCpus) : Json(nullptr);
    record["caches"] = caches;
    record["caches_given"] = facts.cachesGiven;
    record["virtual_machine"] = facts.virtualMachine.detected;
    record["hypervisor"] = textOrNull(facts.virtualMachine.hypervisor);
    record["os"] = textOrNull(facts.system);
    record["start_utc"] = textOrNull(facts.startUtc);
    return jsonLine(record);
}

std::string jsonCycleRecord(const Selection& selection, int cycle, const CycleTally& tally,
                            const TeamFigures& team, std::uint64_t nanoseconds) {
    // Has to come first: bytesPerSecondText looks at this text to decide whether the cycle gets a
    // byte figure.
    const std::string gigabytes = dialogGigabytes(tally);
    const std::string whole = bytesPerSecondText(tally, gigabytes, nanoseconds);
    Json threads = Json::array();
    // Without team figures the list gets one entry equal to the whole, or null, and the loop below
    // adds nothing. With a team of four it holds four entries in the team's order, null where a
    // rate does not fit.
    if (team.threadBytesPerSecond.empty())
        threads.push_back(whole.empty() ? Json(nullptr) : Json(std::stoull(whole)));
    for (const double rate : team.threadBytesPerSecond) threads.push_back(wholeRate(rate));
    Json record;
    record["record"] = "cycle";
    addSelection(record, selection);
    record["cycle"] = cycle;
    record["bytes"] = tally.totalBytes;
    record["milliseconds"] = tally.elapsedMs;
    record["nanoseconds"] = nanoseconds ? Json(nanoseconds) : Json(nullptr);
    // The text was made from a 64-bit count, so reading it back with stoull cannot overflow.
    record["bytes_per_second"] = whole.empty() ? Json(nullptr) : Json(std::stoull(whole));
    record["gb_per_second"] = jsonFigure(gigabytes);
    record["thread_bytes_per_second"] = threads;
    // The cycle's bytes in both directions, as STREAM counts them: the
    // counted streams' bytes, in proportion.
    const TestRow& test = *selection.test;
    // The tally counts written bytes, or read bytes for a test that writes nothing. With two reads
    // and one write, 1000 counted bytes are one stream of 1000, giving 2000 read and 1000 written;
    // with three reads and no write, 3000 counted bytes give 3000 read and 0 written.
    const auto counted = static_cast<std::uint64_t>(test.writes > 0 ? test.writes : test.reads);
    // A test with neither reads nor writes would divide by zero, so it gets 0 for both. The
    // division drops any remainder before the multiplication.
    const std::uint64_t stream = counted ? tally.totalBytes / counted : 0;
    record["bytes_read"] = stream * static_cast<std::uint64_t>(test.reads);
    record["bytes_written"] = stream * static_cast<std::uint64_t>(test.writes);
    return jsonLine(record);
}

std::string jsonSummaryRecord(const Selection& selection, const CycleStats& stats,
                              const std::vector<double>& threadMedians) {
    // Without a cycle the statistics hold no measurement, so the figures taken from them are
    // written as null instead of as numbers.
    const bool any = stats.cycles > 0;
    Json record;
    record["record"] = "summary";
    addSelection(record, selection);
    // With fewer than two medians these two fields are left out altogether, not set to null.
    // Medians of 9.8, 10.4 and 10.1 give 9.8 as the slowest and 10.4 as the fastest.
    if (threadMedians.size() >= 2) {
        const auto [low, high] = std::minmax_element(threadMedians.begin(), threadMedians.end());
        record["slowest_thread_gb_per_second"] = jsonFigure(*low);
        record["fastest_thread_gb_per_second"] = jsonFigure(*high);
    }
    record["cycles"] = stats.cycles;
    record["min_gb_per_second"] = any ? jsonFigure(stats.minimum) : Json(nullptr);
    record["median_gb_per_second"] = any ? jsonFigure(stats.median) : Json(nullptr);
    record["max_gb_per_second"] = any ? jsonFigure(stats.maximum) : Json(nullptr);
    // The best cycle in STREAM's counting, for the tests STREAM has.
    const double stream = streamMegabytesPerSecond(*selection.test, stats.maximum);
    // Needs a measured cycle, a STREAM name for the test and a finite figure; otherwise null.
    // Rounded to one decimal: 12345.67 becomes 12345.7.
    record["stream_mb_per_second"] = any && selection.test->streamName && std::isfinite(stream)
                                         ? Json(std::round(stream * 10) / 10)
                                         : Json(nullptr);
    return jsonLine(record);
}

std::string jsonCycleRecord(int testIndex, int sizeIndex, int cycle, const CycleTally& tally) {
    // Passes neither team figures nor nanoseconds, so the byte figure comes from the tally's
    // milliseconds and the thread list has the one entry.
    return jsonCycleRecord(catalogueSelection(testIndex, sizeIndex), cycle, tally);
}

std::string jsonSummaryRecord(int testIndex, int sizeIndex, const CycleStats& stats) {
    return jsonSummaryRecord(catalogueSelection(testIndex, sizeIndex), stats);
}

std::string csvHeader() {
    // The names have to stay in the order in which csvRecord joins its values; a column added to
    // one has to be added at the same place in the other.
    return "test,size,cycle,bytes,milliseconds,bytes_per_second,size_bytes,gb_per_second,threads,"
           "kernel,total_bytes,nanoseconds,pages";
}

std::string csvRecord(const Selection& selection, int cycle, const CycleTally& tally,
                      std::uint64_t nanoseconds) {
    const std::string gigabytes = dialogGigabytes(tally);
    // A missing figure leaves its field empty but keeps its comma, so that later columns do not
    // shift. The nanoseconds are empty rather than 0 when the finer clock was not used.
    return selection.testText() + "," + selection.sizeField() + "," + std::to_string(cycle) + "," +
           std::to_string(tally.totalBytes) + "," + std::to_string(tally.elapsedMs) + "," +
           bytesPerSecondText(tally, gigabytes, nanoseconds) + "," +
           std::to_string(selection.bytes) + "," + gigabytes + "," +
           std::to_string(selection.threads) + "," + selection.kernel + "," +
           std::to_string(selection.totalBytes()) + "," +
           (nanoseconds ? std::to_string(nanoseconds) : "") + "," + pagesName(selection.pages);
}

std::string csvRecord(int testIndex, int sizeIndex, int cycle, const CycleTally& tally) {
    return csvRecord(catalogueSelection(testIndex, sizeIndex), cycle, tally);
}

std::string cycleLine(const Selection& selection, int cycle, const CycleTally& tally) {
    // Unlike dialogGigabytes, this passes no locale source of its own and keeps the whole line
    // with its cycle number.
    return testLabelFor(selection.testText()) + composeResultLine(tally, cycle) +
           differenceSuffix(selection);
}
