#include "console/run/console_run.h"

#include <functional>
#include <optional>

#include "console/run/checked_environment.h"
#include "console/run/console_panel.h"
#include "console/cli/console_text.h"
#include "console/sys/interrupt.h"
#include "console/report/records.h"
#include "console/sweep/sweep_run.h"
#include "console/run/team_plan.h"
#include "console/run/team_selection.h"
#include "engine/measurement_worker.h"

namespace {

std::string checkFailureLine(int testIndex, int sizeIndex, const CheckedEnvironment::Mismatch& m) {
    return std::string("check failed for ") + testKindAt(testIndex).text + " on " +
           sizeChoiceAt(sizeIndex).text + ": byte " + std::to_string(m.offset) +
           " of the destination is not what the kernel must have written";
}

// Measures one selection until its cycles are done, its buffers fail, a line
// cannot be written or a stop comes; then checks its destination and prints
// its summary, unless nothing could be measured at all.
std::vector<double> measureSelection(const CliOptions& options, int testIndex, int sizeIndex,
                                     ToolContext& context, RunTrouble& trouble,
                                     const std::function<void(const Selection&)>& ready) {
    ConsoleOutput& output = context.output;
    if (!options.machine.isDialogs()) {
        Selection selection = catalogueSelection(testIndex, sizeIndex);
        if (options.machine.readTest) selection.test = findTest("read");
        if (options.machine.sizeBytes != 0) {
            selection.sizeIndex = -1;
            selection.bytes = options.machine.sizeBytes;
        }
        return measureTeamSelection(options, selection, context, trouble, ready);
    }
    ready(catalogueSelection(testIndex, sizeIndex));
    const SizeChoice& size = sizeChoiceAt(sizeIndex);
    const std::string note =
        cacheNote(1, bufferBytesFor(size.megabytes), size.text, context.facts.caches);
    if (!note.empty()) output.err(note);

    ConsolePanel panel(testIndex, sizeIndex, options.cycles, options.format, context.programName,
                       output);
    std::optional<CheckedEnvironment> checked;
    WorkerEnvironment& machine =
        context.checkResults ? checked.emplace(context.env, consoleRunFlag()) : context.env;
    consoleRunFlag() = 1;
    // Read after the flag is set: a stop in between is then seen here or by the loop.
    if (!interruptRequested()) runMeasurementLoop(panel, machine, consoleRunFlag());

    if (panel.buffersFailed()) {
        trouble.noMemory = true;
        return {};
    }
    if (const auto mismatch = checked ? checked->takeMismatch() : std::nullopt) {
        // Figures of a kernel that did not do its work are no result.
        trouble.checkFailed = true;
        output.err(context.programName + ": " + checkFailureLine(testIndex, sizeIndex, *mismatch));
        return {};
    }
    const CycleStats stats = statsOf(panel.gigabytes());
    report(options.format, output, summaryLine(testIndex, sizeIndex, stats));
    if (options.format == OutputFormat::Json)
        output.out(jsonSummaryRecord(testIndex, sizeIndex, stats));
    return panel.gigabytes();
}

bool measuredInAll(int testIndex) { return earlierTestOfSameKernel(testIndex) < 0; }

// What the run record says runs: one kernel, or each kernel of --all once.
std::string kernelsOfRun(const CliOptions& options) {
    if (!options.machine.isDialogs()) return options.machine.kernel;
    if (options.action == CliAction::Measure)
        return kernelInstruction(testKindAt(options.testIndex).kernel);
    std::string kernels;
    for (int t = 0; t < TEST_COUNT; ++t) {
        const std::string kernel = kernelInstruction(TEST_KINDS[t].kernel);
        if (!measuredInAll(t) || kernels.find(kernel) != std::string::npos) continue;
        kernels += (kernels.empty() ? "" : ", ") + kernel;
    }
    return kernels;
}

// The exit code: a lost line first, as the output is not whole; then a
// kernel that did not do its work; then a stop; then missing memory.
int exitCodeOf(const RunTrouble& trouble, ToolContext& context) {
    if (context.output.failed()) {
        context.output.err(context.programName + ": " + context.output.failure());
        return EXIT_WRITE_FAILED;
    }
    if (trouble.checkFailed) return EXIT_CHECK_FAILED;
    if (interruptRequested()) return EXIT_SIGNAL_BASE + interruptSignal();
    return trouble.noMemory ? EXIT_NO_MEMORY : 0;
}

}  // namespace

void report(OutputFormat format, ConsoleOutput& output, const std::string& line) {
    if (format == OutputFormat::Text)
        output.out(line);
    else
        output.err(line);
}

int runMeasurement(const CliOptions& options, ToolContext& context) {
    ConsoleOutput& output = context.output;
    RunTrouble trouble;
    if (options.format == OutputFormat::Csv) output.out(csvHeader());
    if (!options.machine.isDialogs()) {
        const PassKernel* kernel = nullptr;
        std::string error;
        if (!resolveKernel(options.machine.kernel, featuresOf(context), kernel, error)) {
            output.err(context.programName + ": " + error);
            return EXIT_USAGE;
        }
    }
    // One selection's run record names the kernel that really runs, which
    // "auto" knows only after its trial; --all's names what was asked for.
    bool recorded = false;
    auto runRecord = [&](const Selection& selection) {
        if (recorded || options.format != OutputFormat::Json) return;
        recorded = true;
        const bool single = options.action == CliAction::Measure;
        const std::string kernel =
            options.machine.isDialogs() || !single ? kernelsOfRun(options) : selection.kernel;
        output.out(jsonRunRecord(context.programName, kernel, context.facts, selection.threads));
    };
    if (options.action == CliAction::MeasureAll) {
        Selection first = catalogueSelection(0, 0);
        first.threads = static_cast<int>(teamCpus(options.machine, topologyOf(context)).size());
        runRecord(first);
    } else if (options.machine.isDialogs()) {
        runRecord(catalogueSelection(options.testIndex, options.sizeIndex));
    }
    // Nothing is measured for a reader that cannot be reached.
    if (output.failed()) return exitCodeOf(trouble, context);

    if (options.action == CliAction::Measure) {
        measureSelection(options, options.testIndex, options.sizeIndex, context, trouble,
                         runRecord);
        return exitCodeOf(trouble, context);
    }

    MedianTable table = emptyMedianTable();
    auto goOn = [&] { return !interruptRequested() && !output.failed(); };
    for (int t = 0; t < TEST_COUNT && goOn(); ++t) {
        if (!measuredInAll(t)) continue;
        for (int s = 0; s < SIZE_COUNT && goOn(); ++s)
            table[t][s] = measureSelection(options, t, s, context, trouble, runRecord);
    }
    for (const std::string& line : medianTableLines(table, options.cycles))
        report(options.format, output, line);
    return exitCodeOf(trouble, context);
}

int consoleMain(const std::vector<std::string>& args, ToolContext& context) {
    ConsoleOutput& output = context.output;
    const std::string& program = context.programName;
    // Sweeps, latency and charts read their own arguments.
    if (sweepRequested(args)) return sweepMain(args, context);
    const ParseResult parsed = parseArguments(args);
    if (!parsed.ok) {
        output.err(program + ": " + parsed.error);
        output.err(tryHelpLine(program));
        return EXIT_USAGE;
    }
    std::vector<std::string> lines;
    switch (parsed.options.action) {
    case CliAction::Help:
        lines = usageLines(program);
        for (const std::string& line : sweepUsageLines()) lines.push_back(line);
        break;
    case CliAction::List: {
        lines = listLines();
        lines.push_back("The terminal's own test (--test read): Read Memory, every word read.");
        for (const std::string& line : kernelListLines(featuresOf(context))) lines.push_back(line);
        break;
    }
    case CliAction::Version: lines = {versionLine(program)}; break;
    case CliAction::Measure:
    case CliAction::MeasureAll: return runMeasurement(parsed.options, context);
    }
    for (const std::string& line : lines) output.out(line);
    return exitCodeOf(RunTrouble{}, context);
}
