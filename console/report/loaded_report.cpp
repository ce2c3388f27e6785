/*
 * Turns a loaded-latency run into text, json or csv. makeLoadedReporter() picks a reporter, which
 * passes each series and step to the free functions below and chooses the stream for the result.
 * The text reporter writes all to standard output; the record ones keep headings and other lines
 * for people on standard error. Calls must come in the order runStarts, seriesStarts, step, since
 * the json run record and the csv header have to precede the rows.
 */
#include "console/report/loaded_report.h"

#include <cmath>
#include <cstdio>

#include "console/report/json_record.h"
#include "console/report/svg_chart.h"

namespace {

// Puts 0 in place of an infinity or NaN, so no "inf" or "nan" is printed; rounded() gives json a
// null in the same case. snprintf keeps the result to 47 characters and a terminator.
std::string fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, std::isfinite(value) ? value : 0.0);
    return text;
}

std::string padLeft(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Json has no infinity or NaN, hence the null. Otherwise the value is scaled, rounded half away
// from zero and scaled back: 128.456 at 2 decimals becomes 12845.6, 12846, 128.46.
Json rounded(double value, int decimals) {
    if (!std::isfinite(value)) return Json(nullptr);
    const double scale = std::pow(10.0, decimals);
    return Json(std::round(value * scale) / scale);
}

std::string spreadText(const Spread& ns) {
    return fixed(ns.median, 1) + " ns (" + fixed(ns.low, 1) + "-" + fixed(ns.high, 1) + ")";
}

class TextLoadedReporter : public LoadedReporter {
public:
    using LoadedReporter::LoadedReporter;
    void runStarts(const RunHeader&, const MachineFacts&, double pauseNs) override {
        output.out("A pause iteration takes " + fixed(pauseNs, 2) + " ns here.");
    }
    void seriesStarts(const LoadedSeries& series) override {
        lines({loadedHeading(series), loadedAloneLine(series), loadedTableHeader()});
    }
    // Hands back what the write returned, so the caller can learn of it; the void methods drop
    // that result.
    bool step(const LoadedSeries&, const LoadedStep& at) override {
        return output.out(loadedRow(at));
    }
    void lines(const std::vector<std::string>& text) override {
        for (const std::string& line : text) output.out(line);
    }
};

// Records on standard output; what people read beside them on standard error.
class RecordLoadedReporter : public LoadedReporter {
public:
    using LoadedReporter::LoadedReporter;
    void seriesStarts(const LoadedSeries& series) override {
        lines({loadedHeading(series), loadedAloneLine(series)});
    }
    void lines(const std::vector<std::string>& text) override {
        for (const std::string& line : text) output.err(line);
    }
};

class JsonLoadedReporter : public RecordLoadedReporter {
public:
    using RecordLoadedReporter::RecordLoadedReporter;
    void runStarts(const RunHeader& run, const MachineFacts& facts, double) override {
        output.out(jsonRunRecord(run, facts));
    }
    bool step(const LoadedSeries& series, const LoadedStep& at) override {
        return output.out(jsonLoadedRecord(series, at));
    }
};

class CsvLoadedReporter : public RecordLoadedReporter {
public:
    using RecordLoadedReporter::RecordLoadedReporter;
    // The header goes out once a run, not once a series, so rows of several mixes share it and the
    // test column tells them apart.
    void runStarts(const RunHeader&, const MachineFacts&, double) override {
        output.out(csvLoadedHeader());
    }
    bool step(const LoadedSeries& series, const LoadedStep& at) override {
        return output.out(csvLoadedRecord(series, at));
    }
};

}  // namespace

// The reporter keeps a reference to `output`, which must outlive it. Text leaves the switch for
// the last return, so a format with no case of its own would also be reported as text.
std::unique_ptr<LoadedReporter> makeLoadedReporter(OutputFormat format, ConsoleOutput& output) {
    switch (format) {
    case OutputFormat::Json: return std::make_unique<JsonLoadedReporter>(output);
    case OutputFormat::Csv: return std::make_unique<CsvLoadedReporter>(output);
    case OutputFormat::Text: break;
    }
    return std::make_unique<TextLoadedReporter>(output);
}

std::string loadedHeading(const LoadedSeries& series) {
    const std::string threads =
        std::to_string(series.loadThreads) + (series.loadThreads == 1 ? " thread" : " threads");
    const std::string where = series.chaseCpu >= 0
                                  ? "the chase on CPU " + std::to_string(series.chaseCpu)
                                  : "the chase on a thread of its own";
    return std::string(series.mix->label) + " loaded by " + threads + ", " +
           binarySize(series.bytes) + " each, kernel " + series.kernel +
           (series.kernelChosen ? " (auto)" : "") + "; " + where;
}

std::string loadedAloneLine(const LoadedSeries& series) {
    return "Alone: latency " + spreadText(series.alone.idleNs) + ", " + series.mix->label + " at " +
           fixed(series.alone.peakBytesPerSecond / LOADED_GB, 2) + " GB/s read and written";
}

// Column widths are 10, 15, 13, 17 and 12 characters, the widths loadedRow() pads to; change them
// together.
std::string loadedTableHeader() {
    return "  Delay ns  Pauses a line   Latency ns          (range)   Load GB/s";
}

namespace {

// Whole nanoseconds, but for the fractions of the shortest delays.
std::string delayText(double ns) {
    // One decimal only below 10 ns and only for a fraction: 2.5 gives "2.5", 4 gives "4", 37.6
    // gives "38".
    return fixed(ns, ns < 10 && std::floor(ns) != ns ? 1 : 0);
}

}  // namespace

std::string loadedRow(const LoadedStep& step) {
    const std::string range =
        "(" + fixed(step.latencyNs.low, 1) + "-" + fixed(step.latencyNs.high, 1) + ")";
    return padLeft(delayText(step.delay.ns), 10) + padLeft(fixed(step.delay.iterations, 2), 15) +
           padLeft(fixed(step.latencyNs.median, 1), 13) + padLeft(range, 17) +
           padLeft(fixed(step.loadBytesPerSecond / LOADED_GB, 2), 12);
}

// Relies on the order of `steps`: the first must be the one without a delay, as its line says so
// without looking at delay.ns. With a single step both lines tell of that step; with none there
// are no lines.
std::vector<std::string> loadedSummaryLines(const LoadedSeries& series) {
    if (series.steps.empty()) return {};
    const LoadedStep& busiest = series.steps.front();
    const LoadedStep& idlest = series.steps.back();
    const double peak = series.alone.peakBytesPerSecond;
    const double idle = series.alone.idleNs.median;
    // A baseline of zero or NaN fails the comparison and gives "-" instead of a division. Latency
    // 320 ns against 128 ns alone gives "250.0 %".
    auto share = [](double part, double whole) {
        return whole > 0 ? fixed(100 * part / whole, 1) + " %" : std::string("-");
    };
    return {
        "Summary: " + std::string(series.mix->label) + " with no delay: latency " +
            fixed(busiest.latencyNs.median, 1) + " ns (" + share(busiest.latencyNs.median, idle) +
            " of the chase alone), load " + fixed(busiest.loadBytesPerSecond / LOADED_GB, 2) +
            " GB/s (" + share(busiest.loadBytesPerSecond, peak) + " of the load alone)",
        "Summary: at " + delayText(idlest.delay.ns) + " ns delay: latency " +
            fixed(idlest.latencyNs.median, 1) + " ns (" + share(idlest.latencyNs.median, idle) +
            " of the chase alone)",
    };
}

std::string jsonLoadedRecord(const LoadedSeries& series, const LoadedStep& step) {
    Json record;
    record["record"] = "loaded";
    record["test"] = series.mix->name;
    record["kernel"] = series.kernel;
    record["load_threads"] = series.loadThreads;
    // Null, not -1, when the chase had no CPU set, so a reader cannot take it for a CPU number.
    record["chase_cpu"] = series.chaseCpu >= 0 ? Json(series.chaseCpu) : Json(nullptr);
    record["size_bytes"] = series.bytes;
    record["pauses_per_line"] = rounded(step.delay.iterations, 3);
    record["delay_ns"] = rounded(step.delay.ns, 1);
    record["latency_ns"] = rounded(step.latencyNs.median, 2);
    record["latency_low_ns"] = rounded(step.latencyNs.low, 2);
    record["latency_high_ns"] = rounded(step.latencyNs.high, 2);
    record["load_bytes_per_second"] = rounded(step.loadBytesPerSecond, 0);
    record["load_gb_per_second"] = rounded(step.loadBytesPerSecond / LOADED_GB, 3);
    record["unloaded_latency_ns"] = rounded(series.alone.idleNs.median, 2);
    record["peak_bytes_per_second"] = rounded(series.alone.peakBytesPerSecond, 0);
    return jsonLine(record);
}

// Thirteen names, in the order csvLoadedRecord() joins its fields; a column added to one needs its
// place in the other.
std::string csvLoadedHeader() {
    return "test,kernel,load_threads,chase_cpu,size_bytes,pauses_per_line,delay_ns,latency_ns,"
           "latency_low_ns,latency_high_ns,load_bytes_per_second,unloaded_latency_ns,"
           "peak_bytes_per_second";
}

std::string csvLoadedRecord(const LoadedSeries& series, const LoadedStep& step) {
    // An unset CPU leaves its field empty but keeps the comma, so later columns stay in place.
    // Names are joined unquoted and must hold no comma.
    return std::string(series.mix->name) + "," + series.kernel + "," +
           std::to_string(series.loadThreads) + "," +
           (series.chaseCpu >= 0 ? std::to_string(series.chaseCpu) : "") + "," +
           std::to_string(series.bytes) + "," + fixed(step.delay.iterations, 3) + "," +
           fixed(step.delay.ns, 1) + "," + fixed(step.latencyNs.median, 2) + "," +
           fixed(step.latencyNs.low, 2) + "," + fixed(step.latencyNs.high, 2) + "," +
           fixed(step.loadBytesPerSecond, 0) + "," + fixed(series.alone.idleNs.median, 2) + "," +
           fixed(series.alone.peakBytesPerSecond, 0);
}
