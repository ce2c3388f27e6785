#include "console/report/records.h"

#include <algorithm>
#include <cmath>

#include "console/cli/console_text.h"
#include "engine/catalogue.h"
#include "engine/result_line.h"

namespace {

// A locale that answers nothing: the result line's byte figure stays plain.
class NoLocale : public LocaleSource {
public:
    bool localeInfo(LocaleItem, char*, int) override { return false; }
    bool formatNumber(const char*, const NumberFormat&, char*, int) override { return false; }
};

bool isDecimal(const std::string& text) {
    const auto point = text.find('.');
    if (point == 0 || point == std::string::npos || point + 1 == text.size()) return false;
    return text.find_first_not_of("0123456789.") == std::string::npos &&
           text.find('.', point + 1) == std::string::npos;
}

std::string jsonFigure(const std::string& decimal) { return decimal.empty() ? "null" : decimal; }

std::string jsonFigure(double value) { return std::isfinite(value) ? twoDecimals(value) : "null"; }

std::string selectionFields(const Selection& selection) {
    return ",\"test\":" + jsonString(selection.testText()) + ",\"size\":" + selection.sizeField() +
           ",\"size_bytes\":" + std::to_string(selection.bytes) +
           ",\"threads\":" + std::to_string(selection.threads) +
           ",\"kernel\":" + jsonString(selection.kernel);
}

std::string wholeRate(double perSecond) {
    return std::isfinite(perSecond) && perSecond >= 0 && perSecond < 18446744073709551616.0
               ? std::to_string(static_cast<std::uint64_t>(perSecond))
               : "null";
}

// The byte figure only where the dialog shows a number for the cycle too, and
// only while a 64-bit count holds it: a record never shows a clamped figure.
std::string bytesPerSecondText(const CycleTally& tally, const std::string& gigabytes) {
    const double perSecond = gigabytesPerSecond(tally) * 1048576000.0;
    if (gigabytes.empty() || !(perSecond < 18446744073709551616.0)) return "";
    return std::to_string(bytesPerSecond(tally));
}

}  // namespace

std::string dialogGigabytes(const CycleTally& tally) {
    NoLocale plain;
    const std::string line = composeResultLine(tally, 0, plain);
    const std::string figure = line.substr(0, line.find(" GB / sec."));
    return isDecimal(figure) ? figure : "";
}

std::string jsonString(const std::string& text) {
    static const char HEX[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            quoted += std::string("\\") + c;
        else if (byte >= 0x20 && byte < 0x7F)
            quoted += c;
        else  // as the Latin-1 character of the byte
            quoted += std::string("\\u00") + HEX[byte >> 4] + HEX[byte & 15];
    }
    return quoted + '"';
}

std::string jsonRunRecord(const std::string& programName, const std::string& kernel,
                          const MachineFacts& facts, int threads) {
    std::string caches = "null";
    if (!facts.caches.empty()) {
        caches = "[";
        for (const CacheLevel& cache : facts.caches) {
            if (caches.size() > 1) caches += ",";
            caches += "{\"level\":" + std::to_string(cache.level) +
                      ",\"type\":" + jsonString(cacheTypeName(cache.type)) +
                      ",\"size_bytes\":" + std::to_string(cache.bytes) + "}";
        }
        caches += "]";
    }
    auto textOrNull = [](const std::string& text) {
        return text.empty() ? "null" : jsonString(text);
    };
    return "{\"record\":\"run\",\"program\":" + jsonString(programName) +
           ",\"version\":" + jsonString(programVersion()) + ",\"kernel\":" + jsonString(kernel) +
           ",\"threads\":" + std::to_string(threads) +
           ",\"processor\":" + textOrNull(facts.processor) +
           ",\"logical_cpus\":" + (facts.logicalCpus ? std::to_string(facts.logicalCpus) : "null") +
           ",\"caches\":" + caches + ",\"os\":" + textOrNull(facts.system) +
           ",\"start_utc\":" + textOrNull(facts.startUtc) + "}";
}

std::string jsonCycleRecord(const Selection& selection, int cycle, const CycleTally& tally,
                            const TeamFigures& team) {
    const std::string gigabytes = dialogGigabytes(tally);
    const std::string whole = jsonFigure(bytesPerSecondText(tally, gigabytes));
    std::string threads = "[" + whole + "]";
    if (!team.threadBytesPerSecond.empty()) {
        threads = "[";
        for (const double rate : team.threadBytesPerSecond)
            threads += (threads.size() > 1 ? "," : "") + wholeRate(rate);
        threads += "]";
    }
    return "{\"record\":\"cycle\"" + selectionFields(selection) +
           ",\"cycle\":" + std::to_string(cycle) +
           ",\"bytes\":" + std::to_string(tally.totalBytes) +
           ",\"milliseconds\":" + std::to_string(tally.elapsedMs) +
           ",\"bytes_per_second\":" + whole + ",\"gb_per_second\":" + jsonFigure(gigabytes) +
           ",\"thread_bytes_per_second\":" + threads + "}";
}

std::string jsonSummaryRecord(const Selection& selection, const CycleStats& stats,
                              const std::vector<double>& threadMedians) {
    const bool any = stats.cycles > 0;
    std::string spread;
    if (threadMedians.size() >= 2) {
        const auto [low, high] = std::minmax_element(threadMedians.begin(), threadMedians.end());
        spread = ",\"slowest_thread_gb_per_second\":" + jsonFigure(*low) +
                 ",\"fastest_thread_gb_per_second\":" + jsonFigure(*high);
    }
    return "{\"record\":\"summary\"" + selectionFields(selection) + spread +
           ",\"cycles\":" + std::to_string(stats.cycles) +
           ",\"min_gb_per_second\":" + (any ? jsonFigure(stats.minimum) : "null") +
           ",\"median_gb_per_second\":" + (any ? jsonFigure(stats.median) : "null") +
           ",\"max_gb_per_second\":" + (any ? jsonFigure(stats.maximum) : "null") + "}";
}

std::string jsonCycleRecord(int testIndex, int sizeIndex, int cycle, const CycleTally& tally) {
    return jsonCycleRecord(catalogueSelection(testIndex, sizeIndex), cycle, tally);
}

std::string jsonSummaryRecord(int testIndex, int sizeIndex, const CycleStats& stats) {
    return jsonSummaryRecord(catalogueSelection(testIndex, sizeIndex), stats);
}

std::string csvHeader() {
    return "test,size,cycle,bytes,milliseconds,bytes_per_second,size_bytes,gb_per_second,threads,"
           "kernel";
}

std::string csvRecord(const Selection& selection, int cycle, const CycleTally& tally) {
    const std::string gigabytes = dialogGigabytes(tally);
    return selection.testText() + "," + selection.sizeField() + "," + std::to_string(cycle) + "," +
           std::to_string(tally.totalBytes) + "," + std::to_string(tally.elapsedMs) + "," +
           bytesPerSecondText(tally, gigabytes) + "," + std::to_string(selection.bytes) + "," +
           gigabytes + "," + std::to_string(selection.threads) + "," + selection.kernel;
}

std::string csvRecord(int testIndex, int sizeIndex, int cycle, const CycleTally& tally) {
    return csvRecord(catalogueSelection(testIndex, sizeIndex), cycle, tally);
}

std::string cycleRecord(OutputFormat format, const Selection& selection, int cycle,
                        const CycleTally& tally, const TeamFigures& team) {
    switch (format) {
    case OutputFormat::Json: return jsonCycleRecord(selection, cycle, tally, team);
    case OutputFormat::Csv: return csvRecord(selection, cycle, tally);
    case OutputFormat::Text: break;
    }
    return testLabelFor(selection.testText()) + composeResultLine(tally, cycle) +
           differenceSuffix(selection);
}
