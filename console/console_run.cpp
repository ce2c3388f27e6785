/*
 * Runs the tool from parsed arguments to exit code. consoleMain answers help, list and version
 * itself and passes measuring to runMeasurement, which takes one selection or walks all tests and
 * sizes. Each selection gets its own ConsolePanel, driven by the measurement loop until the shared
 * runFlag is cleared. Results come back as figures for the summary and the median table.
 */
#include "console/console_run.h"

#include "console/console_panel.h"
#include "console/console_text.h"
#include "console/cycle_report.h"
#include "console/interrupt.h"
#include "engine/measurement_worker.h"

namespace {

// Summaries and the table: beside the lines in text, on standard error when
// standard output carries json or csv records.
void report(OutputFormat format, ConsoleOutput& output, const std::string& line) {
    if (format == OutputFormat::Text)
        output.out(line);
    else
        output.err(line);
}

// The figures hold one entry for each cycle printed, so the list is empty when the run stopped
// before its first line.
struct SelectionOutcome {
    std::vector<double> gigabytes;
    bool buffersFailed = false;
};

// Measures one selection until its cycles are done, its buffers fail or
// Ctrl+C; then prints its summary unless nothing could be measured at all.
SelectionOutcome measureSelection(const CliOptions& options, int testIndex, int sizeIndex,
                                  WorkerEnvironment& env, ConsoleOutput& output,
                                  const std::string& programName) {
    ConsolePanel panel(testIndex, sizeIndex, options.cycles, options.format, programName, output);
    // Set again for each selection, since the panel of the one before may have cleared it.
    runFlag = 1;
    // Read after runFlag is set: a Ctrl+C in between is then seen here or by the loop.
    if (!interruptRequested()) runMeasurementLoop(panel, env, runFlag);

    SelectionOutcome outcome{panel.gigabytes(), panel.buffersFailed()};
    // Only failed buffers suppress the summary. After an early Ctrl+C statsOf is given an empty
    // list.
    if (!outcome.buffersFailed)
        report(options.format, output,
               summaryLine(testIndex, sizeIndex, statsOf(outcome.gigabytes)));
    return outcome;
}

}  // namespace

int runMeasurement(const CliOptions& options, WorkerEnvironment& env, ConsoleOutput& output,
                   const std::string& programName) {
    // Written once ahead of all selections, so that --all yields a single header for all its
    // records.
    if (options.format == OutputFormat::Csv) output.out(csvHeader());

    if (options.action == CliAction::Measure) {
        const SelectionOutcome outcome = measureSelection(
            options, options.testIndex, options.sizeIndex, env, output, programName);
        // An interrupt takes precedence over missing memory in the exit code, here and after the
        // table.
        if (interruptRequested()) return EXIT_INTERRUPTED;
        return outcome.buffersFailed ? EXIT_NO_MEMORY : 0;
    }

    MedianTable table = emptyMedianTable();
    bool anyFailed = false;
    // Both loops check for Ctrl+C, so it ends the whole walk and not just one size. Cells not
    // reached keep their initial value and the table is still printed. A selection without buffers
    // is noted and the walk goes on.
    for (int t = 0; t < TEST_COUNT && !interruptRequested(); ++t) {
        for (int s = 0; s < SIZE_COUNT && !interruptRequested(); ++s) {
            const SelectionOutcome outcome =
                measureSelection(options, t, s, env, output, programName);
            table[t][s] = outcome.gigabytes;
            anyFailed = anyFailed || outcome.buffersFailed;
        }
    }
    for (const std::string& line : medianTableLines(table, options.cycles))
        report(options.format, output, line);
    if (interruptRequested()) return EXIT_INTERRUPTED;
    return anyFailed ? EXIT_NO_MEMORY : 0;
}

int consoleMain(const std::vector<std::string>& args, WorkerEnvironment& env, ConsoleOutput& output,
                const std::string& programName) {
    const ParseResult parsed = parseArguments(args);
    if (!parsed.ok) {
        // The error and the usage go to standard error, which leaves standard output empty for a
        // reader expecting records.
        output.err(programName + ": " + parsed.error);
        for (const std::string& line : usageLines(programName)) output.err(line);
        return EXIT_USAGE;
    }
    switch (parsed.options.action) {
    case CliAction::Help:
        for (const std::string& line : usageLines(programName)) output.out(line);
        return 0;
    case CliAction::List:
        for (const std::string& line : listLines()) output.out(line);
        return 0;
    case CliAction::Version: output.out(versionLine(programName)); return 0;
    case CliAction::Measure:
    case CliAction::MeasureAll: break;
    }
    return runMeasurement(parsed.options, env, output, programName);
}
