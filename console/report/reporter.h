// What a run reports, rendered in the one format the plan asks for, chosen
// once: text (the dialog's lines, summaries and tables on standard output),
// JSON Lines or csv (records on standard output; summaries and tables, for
// people, on standard error). Notes and errors go to standard error in
// every format and do not pass through here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/cli/run_plan.h"
#include "console/report/cycle_report.h"
#include "console/report/records.h"
#include "console/report/sweep_report.h"
#include "console/run/selection.h"
#include "console/sys/console_output.h"
#include "console/sys/machine_facts.h"
#include "engine/cycle_tally.h"

// One measured cycle. `line` is the text line, for the dialog's measurement
// the worker's own; `team` each thread's figure, empty for the dialog's;
// `nanoseconds` the cycle on the finer clock, 0 when there is none.
struct CycleReport {
    const Selection& selection;
    int cycle;
    const CycleTally& tally;
    const TeamFigures& team;
    const std::string& line;
    std::uint64_t nanoseconds = 0;
};

class Reporter {
public:
    explicit Reporter(ConsoleOutput& sink) : output(sink) {}
    virtual ~Reporter() = default;

    // Before a run's or a sweep's first figure.
    virtual void runStarts(const RunHeader& run, const MachineFacts& facts) = 0;
    virtual void sweepStarts(const RunHeader& run, const MachineFacts& facts) = 0;
    // False when it could not be written: the run ends, the cycle uncounted.
    virtual bool cycle(const CycleReport& report) = 0;
    // `threadMedians`: each thread's median, two or more for a team.
    virtual void summary(const Selection& selection, const CycleStats& stats,
                         const std::vector<double>& threadMedians) = 0;
    // A sweep's point, or with `alone` the one figure of a latency run.
    virtual void point(const SweepResult& result, const SweepPoint& point, bool alone) = 0;
    // Lines for people: the tables at the end.
    virtual void lines(const std::vector<std::string>& text) = 0;

protected:
    ConsoleOutput& output;
};

std::unique_ptr<Reporter> makeReporter(OutputFormat format, ConsoleOutput& output);
