// From a cycle's figures to what the terminal tool prints: the result line,
// the json and csv records, the summary and the run record, on arbitrary
// tallies, selections and machine texts. Every record must be valid json
// whose figures are the result line's, or null where there is no figure.
//
// The input is lines of text, so that seeds are written by hand:
//   1 bytes of the cycle     5 cycle number
//   2 its milliseconds       6 more cycles for the summary: "bytes/ms ..."
//   3 test index             7 processor text
//   4 size index             8 system text
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "console/cli/console_text.h"
#include "console/report/cycle_report.h"
#include "console/report/records.h"
#include "engine/catalogue.h"
#include "engine/grouped_number.h"
#include "engine/result_line.h"
#include "fuzz/fuzz_check.h"

namespace {

using nlohmann::json;

std::vector<std::string> lines(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            out.emplace_back();
        else
            out.back() += static_cast<char>(data[i]);
    }
    out.resize(8);
    return out;
}

// Digits with separators a locale might use, so the byte figure must be
// found again behind them.
class CommaLocale : public LocaleSource {
public:
    bool localeInfo(LocaleItem item, char* buffer, int size) override {
        const char* answer = item == LocaleItem::DecimalSep    ? "."
                             : item == LocaleItem::ThousandSep ? ","
                             : item == LocaleItem::Grouping    ? "3"
                                                               : "1";
        if (size < 2) return false;
        buffer[0] = answer[0];
        buffer[1] = '\0';
        return true;
    }
    bool formatNumber(const char* text, const NumberFormat& format, char* out, int size) override {
        return formatNumberText(text, format, out, size);
    }
};

CycleTally tallyOf(const std::string& bytes, const std::string& ms) {
    CycleTally tally;
    tally.totalBytes = std::strtoull(bytes.c_str(), nullptr, 10);
    tally.elapsedMs = static_cast<std::uint32_t>(std::strtoull(ms.c_str(), nullptr, 10));
    return tally;
}

bool plainAscii(const std::string& text) {
    for (const char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

json parsed(const std::string& line) {
    FUZZ_CHECK(plainAscii(line));
    const json value = json::parse(line, nullptr, false);
    FUZZ_CHECK(!value.is_discarded() && value.is_object());
    return value;
}

void checkCycle(const CycleTally& tally, int test, int size, int cycle) {
    CommaLocale commas;
    const std::string resultLine = composeResultLine(tally, cycle, commas);
    const std::string gigabytes = dialogGigabytes(tally);
    // Empty where the line shows no number ("inf" in no time).
    const std::string shown = resultLine.substr(0, resultLine.find(" GB / sec. ("));
    FUZZ_CHECK(gigabytes.empty() ? shown.find_first_not_of("0123456789.") != std::string::npos
                                 : shown == gigabytes);

    const json record = parsed(jsonCycleRecord(test, size, cycle, tally));
    FUZZ_CHECK(record["record"] == "cycle");
    FUZZ_CHECK(record["test"] == testKindAt(test).text);
    FUZZ_CHECK(record["size_bytes"] == bufferBytesFor(sizeChoiceAt(size).megabytes));
    FUZZ_CHECK(record["cycle"] == cycle);
    FUZZ_CHECK(record["bytes"] == tally.totalBytes);
    FUZZ_CHECK(record["milliseconds"] == tally.elapsedMs);
    FUZZ_CHECK(record["gb_per_second"].is_null() == gigabytes.empty());
    if (!gigabytes.empty()) FUZZ_CHECK(record["gb_per_second"] == std::stod(gigabytes));
    if (record["bytes_per_second"].is_null()) {
        // Only where a 64-bit count cannot hold the figure, or there is none.
        FUZZ_CHECK(gigabytes.empty() || tally.elapsedMs == 0 ||
                   static_cast<double>(tally.totalBytes) * 1000 / tally.elapsedMs > 1.8e19);
    } else {
        // The result line's byte figure, behind its separators.
        std::string digits;
        const auto open = resultLine.find('(');
        for (std::size_t i = open + 1; i < resultLine.size() && resultLine[i] != ' '; ++i)
            if (resultLine[i] != ',') digits += resultLine[i];
        FUZZ_CHECK(std::to_string(record["bytes_per_second"].get<std::uint64_t>()) == digits);
    }

    std::vector<std::string> fields(1);
    for (const char c : csvRecord(test, size, cycle, tally)) {
        if (c == ',')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    // As many fields as the header names.
    const std::string header = csvHeader();
    FUZZ_CHECK(fields.size() ==
               static_cast<std::size_t>(std::count(header.begin(), header.end(), ',')) + 1);
    FUZZ_CHECK(fields[7] == gigabytes);
    FUZZ_CHECK(fields[5] ==
               (record["bytes_per_second"].is_null()
                    ? std::string()
                    : std::to_string(record["bytes_per_second"].get<std::uint64_t>())));
}

void checkSummary(int test, int size, const std::vector<double>& figures) {
    const CycleStats stats = statsOf(figures);
    const std::string line = summaryLine(test, size, stats);
    FUZZ_CHECK(plainAscii(line));
    const json record = parsed(jsonSummaryRecord(test, size, stats));
    FUZZ_CHECK(record["record"] == "summary");
    FUZZ_CHECK(record["cycles"] == figures.size());
    if (figures.empty()) return;
    const json& low = record["min_gb_per_second"];
    const json& mid = record["median_gb_per_second"];
    const json& high = record["max_gb_per_second"];
    if (!low.is_null() && !mid.is_null() && !high.is_null())
        FUZZ_CHECK(low.get<double>() <= mid.get<double>() &&
                   mid.get<double>() <= high.get<double>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> in = lines(data, size);
    const CycleTally tally = tallyOf(in[0], in[1]);
    const int test = std::atoi(in[2].c_str());
    const int sizeIndex = std::atoi(in[3].c_str());
    const int cycle = std::atoi(in[4].c_str());
    checkCycle(tally, test, sizeIndex, cycle);

    // The summary takes figures of cycles as the loop makes them: never in no time.
    std::vector<double> figures;
    std::istringstream more(in[5]);
    for (std::string pair; more >> pair && figures.size() < 64;) {
        const auto slash = pair.find('/');
        CycleTally t = tallyOf(pair.substr(0, slash),
                               slash == std::string::npos ? "1" : pair.substr(slash + 1));
        if (t.elapsedMs == 0) t.elapsedMs = 1;
        figures.push_back(gigabytesPerSecond(t));
    }
    checkSummary(test, sizeIndex, figures);

    MachineFacts facts;
    facts.processor = in[6];
    facts.system = in[7];
    const RunHeader header{"quillory", "words", "words", kernelInstruction(testKindAt(test).kernel),
                           {1}};
    const json run = parsed(jsonRunRecord(header, facts));
    FUZZ_CHECK(run["record"] == "run");
    if (plainAscii(in[6]) && !in[6].empty()) FUZZ_CHECK(run["processor"] == in[6]);
    // Text in UTF-8 comes back as it was, whatever its characters.
    const std::string written = jsonString(in[7]);
    FUZZ_CHECK(plainAscii(written));
    const json name = json::parse(written, nullptr, false);
    FUZZ_CHECK(name.is_string());
    const json plain = json::parse("\"" + in[7] + "\"", nullptr, false);
    if (plain.is_string() && plain.get<std::string>() == in[7]) FUZZ_CHECK(name == in[7]);
    return 0;
}
