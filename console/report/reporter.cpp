/*
 * Sends each event of a run or sweep to the sink in the chosen format. makeReporter picks one of
 * three reporters, and the caller then works through the Reporter interface alone: a start call,
 * which writes the json run record or the csv header, has to come before the figures. The two
 * record formats share a base that diverts lines for people to standard error, so that standard
 * output stays readable by programs.
 */
#include "console/report/reporter.h"

namespace {

// The summaries a person reads, in the order the text shows them.
std::vector<std::string> summaryLines(const Selection& selection, const CycleStats& stats,
                                      const std::vector<double>& threadMedians) {
    // The summary line is present in each case; the STREAM line and the thread spread follow only
    // when their functions return text, so no blank lines are printed.
    std::vector<std::string> text{
        summaryLine(selection.testText(), selection.sizeLabel(), stats)};
    const std::string stream = streamCountingLine(*selection.test, stats);
    if (!stream.empty()) text.push_back(stream);
    const std::string spread = threadSpreadLine(threadMedians);
    if (!spread.empty()) text.push_back(spread);
    return text;
}

class TextReporter : public Reporter {
public:
    using Reporter::Reporter;
    void runStarts(const RunHeader&, const MachineFacts&) override {}
    void sweepStarts(const RunHeader&, const MachineFacts&) override {}
    // The result of the write goes back to the caller, which relies on it to end the run; the
    // other calls here drop it.
    bool cycle(const CycleReport& report) override { return output.out(report.line); }
    void summary(const Selection& selection, const CycleStats& stats,
                 const std::vector<double>& threadMedians) override {
        lines(summaryLines(selection, stats, threadMedians));
    }
    void point(const SweepResult& result, const SweepPoint& at, bool alone) override {
        // One event serves two uses: the single figure of a latency run gets its own wording, a
        // sweep's point the line for a series.
        output.out(alone ? latencyLine(result.series, at) : pointLine(result.series, at));
    }
    void lines(const std::vector<std::string>& text) override {
        for (const std::string& line : text) output.out(line);
    }
    void table(const MixTable& table) override { lines(mixTableLines(table)); }
};

// Records on standard output; what people read beside them on standard error.
class RecordReporter : public Reporter {
public:
    using Reporter::Reporter;
    // The override that keeps summaries and tables out of the records; subclasses call lines for
    // people and output.out for programs.
    void lines(const std::vector<std::string>& text) override {
        for (const std::string& line : text) output.err(line);
    }
};

class JsonReporter : public RecordReporter {
public:
    using RecordReporter::RecordReporter;
    void runStarts(const RunHeader& run, const MachineFacts& facts) override {
        output.out(jsonRunRecord(run, facts));
    }
    // A sweep opens with the same kind of record as a run, whereas csv needs a different header
    // for each.
    void sweepStarts(const RunHeader& run, const MachineFacts& facts) override {
        output.out(jsonRunRecord(run, facts));
    }
    bool cycle(const CycleReport& r) override {
        return output.out(jsonCycleRecord(r.selection, r.cycle, r.tally, r.team, r.nanoseconds));
    }
    void summary(const Selection& selection, const CycleStats& stats,
                 const std::vector<double>& threadMedians) override {
        // The same summary goes out twice, as text on standard error and as a record on standard
        // output.
        lines(summaryLines(selection, stats, threadMedians));
        output.out(jsonSummaryRecord(selection, stats, threadMedians));
    }
    // The flag for a lone figure is ignored, since a point gives the same record either way.
    void point(const SweepResult& result, const SweepPoint& at, bool) override {
        output.out(jsonPointRecord(result, at));
    }
    void table(const MixTable& table) override {
        lines(mixTableLines(table));
        for (const std::string& record : jsonMixRecords(table)) output.out(record);
    }
};

class CsvReporter : public RecordReporter {
public:
    using RecordReporter::RecordReporter;
    // Rows carry no field names, so this header has to be written before the first cycle;
    // sweepStarts writes another one because points have columns of their own.
    void runStarts(const RunHeader&, const MachineFacts&) override { output.out(csvHeader()); }
    void sweepStarts(const RunHeader&, const MachineFacts&) override {
        output.out(csvPointHeader());
    }
    bool cycle(const CycleReport& r) override {
        return output.out(csvRecord(r.selection, r.cycle, r.tally, r.nanoseconds));
    }
    void summary(const Selection& selection, const CycleStats& stats,
                 const std::vector<double>& threadMedians) override {
        // Summaries get no csv row: the columns announced at the start describe single cycles.
        lines(summaryLines(selection, stats, threadMedians));
    }
    void point(const SweepResult& result, const SweepPoint& at, bool) override {
        output.out(csvPointRecord(result, at));
    }
    void table(const MixTable& table) override {
        lines(mixTableLines(table));
        // The first element is the table's own header, so none is written separately; it starts a
        // new set of columns after the cycle rows.
        for (const std::string& row : csvMixRows(table)) output.out(row);
    }
};

}  // namespace

// The reporter keeps a reference to the sink, so the ConsoleOutput has to outlive it. Text is
// handled after the switch, which gives every path a reporter to return.
std::unique_ptr<Reporter> makeReporter(OutputFormat format, ConsoleOutput& output) {
    switch (format) {
    case OutputFormat::Json: return std::make_unique<JsonReporter>(output);
    case OutputFormat::Csv: return std::make_unique<CsvReporter>(output);
    case OutputFormat::Text: break;
    }
    return std::make_unique<TextReporter>(output);
}
