#include "console/run/console_run.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "console/run/checked_environment.h"
#include "console/run/console_panel.h"
#include "console/run/loaded_latency.h"
#include "console/run/matrix_run.h"
#include "console/cli/console_text.h"
#include "console/sys/interrupt.h"
#include "console/sys/noise.h"
#include "console/report/pages_text.h"
#include "console/report/records.h"
#include "console/report/reporter.h"
#include "console/sweep/sweep_run.h"
#include "console/run/stream_run.h"
#include "console/run/team_lines.h"
#include "console/run/team_selection.h"
#include "engine/measurement_worker.h"

namespace {

// Measures one selection until its cycles are done, its buffers fail, a line
// cannot be written or a stop comes; then checks its destination and prints
// its summary, unless nothing could be measured at all.
std::vector<double> measureSelection(const RunPlan& plan, const Selection& selection,
                                     Reporter& reporter, ToolContext& context, RunTrouble& trouble,
                                     const std::function<void(const Selection&)>& ready) {
    ConsoleOutput& output = context.output;
    if (!plan.isDialogs())
        return measureTeamSelection(plan, selection, reporter, context, trouble, ready);
    const int testIndex = selection.test->catalogueIndex;
    const int sizeIndex = selection.sizeIndex;
    ready(selection);
    const SizeChoice& size = sizeChoiceAt(sizeIndex);
    // The dialog's worker holds two buffers of the size.
    const std::string refusal = memoryRefusal(context, 1, 2, bufferBytesFor(size.megabytes));
    if (!refusal.empty()) {
        output.err(context.programName + ": " + refusal);
        trouble.noMemory = true;
        return {};
    }
    const std::string note =
        cacheNote(1, 2, bufferBytesFor(size.megabytes), size.text, context.facts);
    if (!note.empty()) output.err(note);

    std::optional<CheckedEnvironment> checked;
    FineTimedEnvironment machine(
        context.checkResults ? checked.emplace(context.env, consoleRunFlag()) : context.env,
        context.fineClockNs);
    ConsolePanel panel(testIndex, sizeIndex, plan.cycles, reporter, context.programName, output,
                       machine);
    consoleRunFlag() = 1;
    const NoiseWatch noise(context.machineLoad);
    // Read after the flag is set: a stop in between is then seen here or by the loop.
    if (!interruptRequested()) runMeasurementLoop(panel, machine, consoleRunFlag());

    if (panel.buffersFailed()) {
        trouble.noMemory = true;
        return {};
    }
    if (const auto mismatch = checked ? checked->takeMismatch() : std::nullopt) {
        // Figures of a kernel that did not do its work are no result.
        trouble.checkFailed = true;
        output.err(context.programName + ": " + checkFailureLine(selection, mismatch->offset));
        return {};
    }
    const CycleStats stats = statsOf(panel.gigabytes());
    reporter.summary(selection, stats, {});
    const std::string doubt = noise.note(relativeRange(stats), 1);
    if (!doubt.empty()) output.err(doubt);
    return panel.gigabytes();
}

bool measuredInAll(int testIndex) { return earlierTestOfSameKernel(testIndex) < 0; }

// The selection a plan's run measures: its test on its size, and with
// --all each of the dialog's.
Selection planSelection(const RunPlan& plan, const TestRow& test, int sizeIndex) {
    Selection selection = catalogueSelection(test.catalogueIndex >= 0 ? test.catalogueIndex : 0,
                                             sizeIndex >= 0 ? sizeIndex : 0);
    selection.test = &test;
    selection.sizeIndex = sizeIndex;
    if (sizeIndex < 0) selection.bytes = plan.bytes;
    return selection;
}

// What the run record says runs: the kernel asked for, and the
// instructions of the dialog's words for each test of the run once.
RunHeader runHeader(const RunPlan& plan, const std::string& program) {
    RunHeader run{program, plan.kernelName, plan.kernelName, "", {plan.team().size()}};
    run.pages = plan.pages;
    if (plan.kernelName != "words") return run;
    for (int t = 0; t < TEST_COUNT; ++t) {
        const bool measured = plan.action == PlanAction::MeasureAll
                                  ? measuredInAll(t)
                                  : t == plan.test().catalogueIndex;
        const std::string instruction = kernelInstruction(TEST_KINDS[t].kernel);
        if (!measured || run.instructions.find(instruction) != std::string::npos) continue;
        run.instructions += (run.instructions.empty() ? "" : ", ") + instruction;
    }
    return run;
}

}  // namespace

int exitCodeOf(const RunTrouble& trouble, ToolContext& context) {
    if (context.output.failed()) {
        context.output.err(context.programName + ": " + context.output.failure());
        return EXIT_WRITE_FAILED;
    }
    if (trouble.checkFailed) return EXIT_CHECK_FAILED;
    if (interruptRequested()) return EXIT_SIGNAL_BASE + interruptSignal();
    return trouble.noMemory ? EXIT_NO_MEMORY : 0;
}

int runMeasurement(const RunPlan& plan, ToolContext& context) {
    ConsoleOutput& output = context.output;
    const std::unique_ptr<Reporter> reporter = makeReporter(plan.format, output);
    RunTrouble trouble;
    // The run record names the kernel that really runs, which "auto" knows
    // only after its trial; --all's names what was asked for.
    bool recorded = false;
    auto runRecord = [&](const Selection& selection) {
        if (recorded) return;
        recorded = true;
        RunHeader run = runHeader(plan, context.programName);
        if (plan.action == PlanAction::Measure && !plan.isDialogs()) {
            run.kernel = selection.kernel;
            run.instructions = selection.instructions;
        }
        reporter->runStarts(run, context.facts);
    };
    if (plan.action == PlanAction::MeasureAll || plan.isDialogs())
        runRecord(planSelection(plan, plan.test(), plan.sizeIndex));
    // Nothing is measured for a reader that cannot be reached.
    if (output.failed(Stream::Out)) return exitCodeOf(trouble, context);

    if (plan.action == PlanAction::Measure) {
        measureSelection(plan, planSelection(plan, plan.test(), plan.sizeIndex), *reporter, context,
                         trouble, runRecord);
        return exitCodeOf(trouble, context);
    }

    MedianTable table = emptyMedianTable();
    // Standard error refusing a note does not end the figures.
    auto goOn = [&] { return !interruptRequested() && !output.failed(Stream::Out); };
    for (int t = 0; t < TEST_COUNT && goOn(); ++t) {
        if (!measuredInAll(t)) continue;
        for (int s = 0; s < SIZE_COUNT && goOn(); ++s)
            table[t][s] = measureSelection(plan, planSelection(plan, catalogueTest(t), s),
                                           *reporter, context, trouble, runRecord);
    }
    reporter->lines(medianTableLines(table, plan.cycles));
    return exitCodeOf(trouble, context);
}

MachineView machineViewOf(const ToolContext& context) {
    return MachineView{topologyOf(context), featuresOf(context)};
}

int consoleMain(const std::vector<std::string>& args, ToolContext& context) {
    ConsoleOutput& output = context.output;
    const std::string& program = context.programName;
    const PlanParse parsed = parsePlan(args, machineViewOf(context));
    if (!parsed.ok) {
        output.err(program + ": " + parsed.error);
        output.err(tryHelpLine(program));
        return EXIT_USAGE;
    }
    // Every use of the caches takes them from the facts: the note, the
    // kernel trial's reach, the chart's marks and the records.
    if (!parsed.plan.caches.empty()) {
        context.facts.caches = parsed.plan.caches;
        context.facts.cachesGiven = true;
    }
    // Huge pages that cannot be had end the run before anything is measured.
    const std::vector<PageChoice>& pages = parsed.plan.pages;
    const bool measures = parsed.plan.action != PlanAction::Help &&
                          parsed.plan.action != PlanAction::List &&
                          parsed.plan.action != PlanAction::Version;
    if (measures && context.hugePages &&
        std::find(pages.begin(), pages.end(), PageChoice::Huge) != pages.end()) {
        const std::string refusal = hugePagesRefusal(context.hugePages());
        if (!refusal.empty()) {
            output.err(program + ": " + refusal);
            return EXIT_NO_MEMORY;
        }
    }
    std::vector<std::string> lines;
    switch (parsed.plan.action) {
    case PlanAction::Help:
        lines = usageLines(program);
        for (const std::string& line : sweepUsageLines()) lines.push_back(line);
        for (const std::string& line : tableUsageLines()) lines.push_back(line);
        break;
    case PlanAction::List: {
        lines = listLines();
        for (const std::string& line : kernelListLines(featuresOf(context))) lines.push_back(line);
        break;
    }
    case PlanAction::Version: lines = {versionLine(program)}; break;
    case PlanAction::Measure:
    case PlanAction::MeasureAll: return runMeasurement(parsed.plan, context);
    case PlanAction::Sweep:
    case PlanAction::Latency: return sweepMain(parsed.plan, context);
    case PlanAction::Stream:
    case PlanAction::Mixes: return runTable(parsed.plan, context);
    case PlanAction::LoadedLatency: return loadedLatencyMain(parsed.plan, context);
    case PlanAction::Matrix: return matrixMain(parsed.plan, context);
    }
    for (const std::string& line : lines) output.out(line);
    return exitCodeOf(RunTrouble{}, context);
}
