/*
 * Measures a fixed list of tests one after the other, at one size and thread count, and ends in
 * one table. runTable fills all the rows first, refuses the run if the test with the most buffers
 * would not fit, and then has measureTeamSelection measure row by row. Samples and the kernel that
 * ran are written back into the rows, which the reporter prints at the end.
 */
#include "console/run/stream_run.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "console/report/reporter.h"
#include "console/run/team_lines.h"
#include "console/run/team_selection.h"
#include "console/sys/interrupt.h"
#include "engine/buffer_size.h"

namespace {

// mix is the row's name in the table and test the name findTest looks up; the two differ where a
// mix is measured by a named test, as 2:1 is by add.
struct TableTest {
    const char* mix;
    const char* test;
};

// STREAM's four, in its order.
const TableTest STREAM_TESTS[] = {
    {"Copy", "copy"}, {"Scale", "scale"}, {"Add", "add"}, {"Triad", "triad"}};

// From all reads to all writes; triad last, as the figure people quote.
const TableTest MIX_TESTS[] = {
    {"all reads (1:0)", "read"},  {"3:1", "3:1"},          {"2:1", "add"}, {"1:1", "copy"},
    {"all writes (0:1)", "fill"}, {"triad (2:1)", "triad"}};

// In csv the table's rows are the records: a run's header and cycle rows
// beside them would be a second table in the same stream.
class TableRowsOnly : public Reporter {
public:
    // Only a reference to the wrapped reporter is kept, so that reporter must outlive this one.
    TableRowsOnly(Reporter& rows, ConsoleOutput& sink) : Reporter(sink), inner(rows) {}
    void runStarts(const RunHeader&, const MachineFacts&) override {}
    void sweepStarts(const RunHeader&, const MachineFacts&) override {}
    bool cycle(const CycleReport&) override { return true; }
    void summary(const Selection& selection, const CycleStats& stats,
                 const std::vector<double>& threadMedians) override {
        inner.summary(selection, stats, threadMedians);
    }
    void point(const SweepResult& result, const SweepPoint& at, bool alone) override {
        inner.point(result, at, alone);
    }
    void lines(const std::vector<std::string>& text) override { inner.lines(text); }
    void table(const MixTable& table) override { inner.table(table); }

private:
    Reporter& inner;
};

std::string arraysNote(const RunPlan& plan, std::uint64_t bytes, std::uint64_t lastLevel) {
    // bytes is one thread's share, so the array STREAM's rule speaks of is that times the team.
    // With a 32 MiB cache the rule asks for 128 MiB: 16 threads of 4 MiB make 64 MiB and get the
    // note. An unknown cache size gives none.
    const std::uint64_t all = bytes * static_cast<std::uint64_t>(plan.team().size());
    if (plan.action != PlanAction::Stream || lastLevel == 0 || all >= 4 * lastLevel) return "";
    return "Note: each array (" + sizeText(all) + " over the threads) is below four times the " +
           sizeText(lastLevel) + " last-level cache, the least STREAM's rules allow.";
}

}  // namespace

std::uint64_t tableBufferBytes(std::uint64_t lastLevelBytes, int threads) {
    // Both divisions round up, so the threads together never fall below the total. With a 32 MiB
    // cache the 1 GiB floor wins over 128 MiB; 3 threads then need 357913942 bytes each, which
    // 4096-byte pages raise to 357916672. An unknown cache, given as 0, also ends at the floor.
    // threads must be at least 1.
    const std::uint64_t all = std::max(4 * lastLevelBytes, TABLE_LEAST_ARRAY_BYTES);
    const std::uint64_t each = (all + std::uint64_t(threads) - 1) / std::uint64_t(threads);
    return (each + PAGE_BYTES - 1) / PAGE_BYTES * PAGE_BYTES;
}

int runTable(const RunPlan& plan, ToolContext& context) {
    ConsoleOutput& output = context.output;
    const std::string prefix = context.programName + ": ";
    const bool stream = plan.action == PlanAction::Stream;
    const int threads = plan.team().size();
    const std::uint64_t lastLevel = lastLevelCache(context.facts.caches).bytes;
    const std::uint64_t bytes = plan.bytes ? plan.bytes : tableBufferBytes(lastLevel, threads);

    // Each row as the table names it, kept as it is for a test a stop left out.
    MixTable table{stream ? TableKind::Stream : TableKind::Mixes, plan.cycles, {}};
    const TableTest* first = stream ? std::begin(STREAM_TESTS) : std::begin(MIX_TESTS);
    const TableTest* last = stream ? std::end(STREAM_TESTS) : std::end(MIX_TESTS);
    int buffers = 0;
    for (const TableTest* t = first; t != last; ++t) {
        MixRow row{t->mix, Selection{}, {}, {}};
        row.selection.test = findTest(t->test);
        // Marks the size as outside the catalogue, so that labels are made from bytes.
        row.selection.sizeIndex = -1;
        row.selection.bytes = bytes;
        row.selection.threads = threads;
        row.selection.kernel = plan.kernelName;
        row.selection.buffers = row.selection.test->buffers;
        buffers = std::max(buffers, row.selection.buffers);
        table.rows.push_back(row);
    }

    // Refused before anything runs when the test with the most buffers
    // would be, rather than after the tests before it.
    const std::string refusal = bufferRefusal(context, threads, buffers, bytes);
    if (!refusal.empty()) {
        output.err(prefix + (stream ? "--stream: " : "--mixes: ") + refusal);
        RunTrouble trouble;
        trouble.noMemory = true;
        return exitCodeOf(trouble, context);
    }
    const std::string note = arraysNote(plan, bytes, lastLevel);
    if (!note.empty()) output.err(note);

    const std::unique_ptr<Reporter> made = makeReporter(plan.format, output);
    // Declared out here so that the wrapper lives as long as the reference to it; emplace returns
    // the object inside the optional.
    std::optional<TableRowsOnly> rowsOnly;
    Reporter& reporter = plan.format == OutputFormat::Csv ? rowsOnly.emplace(*made, output) : *made;
    bool recorded = false;
    // The run's header waits for the first selection that is reported, because only then is the
    // kernel that ran known. The flag keeps later tests from writing it again.
    auto runRecord = [&](const Selection& selection) {
        if (recorded) return;
        recorded = true;
        reporter.runStarts(
            RunHeader{context.programName, selection.kernel, plan.kernelName, "", {threads}},
            context.facts);
    };
    RunTrouble trouble;
    for (MixRow& row : table.rows) {
        // Rows not reached keep their names and empty samples and still go into the table.
        if (interruptRequested() || output.failed(Stream::Out)) break;
        // The run fills in the kernel that ran and its instructions.
        Selection ran = row.selection;
        // ran starts as the planned selection, so a test that ends before the callback is called
        // loses nothing. Pass times are gathered for STREAM's table only.
        row.samples = measureTeamSelection(
            plan, row.selection, reporter, context, trouble,
            [&](const Selection& s) {
                ran = s;
                runRecord(s);
            },
            stream ? &row.passSeconds : nullptr);
        row.selection = ran;
    }
    if (!output.failed(Stream::Out)) reporter.table(table);
    return exitCodeOf(trouble, context);
}
