/*
 * Measures each pair of a row's CPUs and a column's memory, first the pointer chase for latency,
 * then the read team for bandwidth, both through a NodeBoundMachine made for that pair. The rows
 * are planned once, before anything runs, and the same RowPlan serves the refusal, the run's
 * header and every column. The kernel pointer outlives the pairs, so a choice made by trial in one
 * is what the later ones read with. A pair that fails is reported and the loop goes on, while a
 * stop ends the loop and still leads to the tables.
 */
#include "console/run/matrix_run.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "console/cli/console_text.h"
#include "console/run/stream_run.h"
#include "console/run/team_lines.h"
#include "console/run/team_selection.h"
#include "console/sys/interrupt.h"
#include "console/sys/noise.h"
#include "engine/buffer_size.h"
#include "engine/kernel_choice.h"
#include "engine/node_bound_machine.h"
#include "engine/result_line.h"
#include "engine/team_placement.h"
#include "engine/team_runner.h"

namespace {

// What a row measures with: its read CPUs, chase CPU and sizes.
struct RowPlan {
    MemoryNode node;
    std::vector<int> readCpus;  // -1: unbound
    // As in readCpus, -1 leaves the thread unbound.
    int chaseCpu = -1;
    std::uint64_t readBytes = 0;
    std::uint64_t chaseBytes = 0;
};

// Keeps the topology's order and drops every other node's CPUs, so that placeTeam can only choose
// CPUs of this row.
Topology topologyOfNode(const Topology& topology, int node) {
    Topology only;
    for (const LogicalCpu& cpu : topology.cpus)
        if (cpu.node == node) only.cpus.push_back(cpu);
    return only;
}

RowPlan rowPlan(const MemoryNode& node, const RunPlan& plan, const Topology& topology,
                std::uint64_t lastLevel) {
    RowPlan row;
    row.node = node;
    const int cpus = static_cast<int>(node.cpus.size());
    // Zero asks for all the node's CPUs, and a larger number than the node has is cut down: 8
    // asked of a node with 4 gives 4.
    const int threads = plan.nodeThreads > 0 ? std::min(plan.nodeThreads, cpus) : cpus;
    // One a core first, as every team is placed; the chase on the node's
    // last CPU, away from where interrupts and other pinned threads go first.
    const Topology own = topologyOfNode(topology, node.id);
    if (cpus == 0) {
        // With no CPU known the row still gets one unbound reader. The team is then never empty,
        // which tableBufferBytes needs because it divides by the thread count.
        row.readCpus = {-1};
    } else if (static_cast<int>(own.cpus.size()) == cpus) {
        // Placement is used only when the topology knows as many CPUs on this node as the node
        // lists.
        row.readCpus = placeTeam(own, threads);
    } else {
        // Otherwise, as with an empty topology, the first CPUs of the node's own list are taken.
        // The range stays inside the list because threads is at most cpus.
        row.readCpus.assign(node.cpus.begin(), node.cpus.begin() + threads);
    }
    row.chaseCpu = cpus > 0 ? node.cpus.back() : -1;
    const int team = static_cast<int>(row.readCpus.size());
    // A size given in the plan applies to each reader's buffer and to the chase's alike; without
    // one the two have separate defaults.
    row.readBytes = plan.bytes ? plan.bytes : tableBufferBytes(lastLevel, team);
    row.chaseBytes = plan.bytes ? plan.bytes : LATENCY_DEFAULT_BYTES;
    return row;
}

// Done and Stopped are no failures: runMatrix reports only the other three and marks trouble for
// them.
enum class ChaseEnd { Done, Stopped, NoCpu, NoMemory, NoThread };

// The chase of one pair, on a thread bound to `cpu` that obtains its
// buffer, so that the buffer is that thread's as a team thread's is.
ChaseEnd chaseOn(int cpu, std::size_t bytes, int rounds, TeamMachine& machine, MatrixTools& tools,
                 Spread& ns) {
    ChaseEnd end = ChaseEnd::Done;
    // The lambda works on this function's locals by reference. That holds because the thread is
    // joined before the function returns, and the join also makes end readable here without a
    // lock.
    auto work = [&] {
        if (cpu >= 0 && !machine.bind(cpu)) {
            end = ChaseEnd::NoCpu;
            return;
        }
        if (!tools.chaser.prepare(machine, bytes)) {
            end = ChaseEnd::NoMemory;
            return;
        }
        // A false result counts as a stop. The release below runs either way, since prepare has
        // succeeded by this point.
        if (!tools.chaser.measure(tools.settleNs, tools.roundNs, rounds, tools.stop, ns))
            end = ChaseEnd::Stopped;
        tools.chaser.release(machine);
    };
    try {
        std::thread chase(work);
        chase.join();
    } catch (const std::system_error&) {
        // std::thread throws this when no thread can be started. The work has then not run, so ns
        // is untouched and no buffer is held.
        return ChaseEnd::NoThread;
    }
    return end;
}

// "node 0 -> node 1: ", ahead of what went wrong with that pair.
std::string pairHead(const RowPlan& row, int column) {
    return "node " + std::to_string(row.node.id) + " -> node " + std::to_string(column) + ": ";
}

std::string chaseFailure(ChaseEnd end, const RowPlan& row, int column) {
    const std::string pair = pairHead(row, column);
    // Every ChaseEnd is named and there is no default, so a compiler that warns of unhandled
    // enumerators points here when one is added.
    switch (end) {
    case ChaseEnd::NoCpu:
        return pair + "the chase cannot be bound to CPU " + std::to_string(row.chaseCpu);
    case ChaseEnd::NoMemory:
        return pair + "the chase's " + sizeText(row.chaseBytes) + " cannot be had";
    case ChaseEnd::NoThread: return pair + "the chase's thread cannot be started";
    case ChaseEnd::Done:
    case ChaseEnd::Stopped: break;
    }
    return "";
}

std::string readFailure(TeamStart start, const RowPlan& row, int column) {
    const std::string pair = pairHead(row, column);
    const std::string team = std::to_string(row.readCpus.size()) + " read threads";
    switch (start) {
    case TeamStart::NoMemory:
        return pair + "the buffers of " + sizeText(row.readBytes) + " for " + team +
               " cannot be had";
    case TeamStart::NoCpu: return pair + "a thread of " + team + " cannot be bound to its CPU";
    case TeamStart::NoThread: return pair + "the " + team + " cannot be started";
    case TeamStart::NoThreadMemory: return pair + "there is no memory for the stacks of " + team;
    case TeamStart::Ready: break;
    }
    return "";
}

// The read cycles of one pair, each cycle's GB / sec. into `gb`. With no
// kernel named, auto's trial runs on the first pair's team and every later
// pair reads with its choice.
TeamStart readCycles(const RowPlan& row, int cycles, TeamMachine& machine, MatrixTools& tools,
                     const PassKernel*& kernel, std::uint64_t lastLevel, CpuFeatures features,
                     std::vector<double>& gb) {
    const TestRow& read = *findTest("read");
    const std::size_t bytes = static_cast<std::size_t>(row.readBytes);
    Team team(machine, tools.stop);
    const TeamStart start = team.start(TeamPlan{bytes, read.buffers, row.readCpus});
    if (start != TeamStart::Ready) return start;
    // kernel refers to the caller's pointer, so the trial happens only while no kernel is known.
    // It may still be null afterwards, which is why the loop tests it.
    if (!kernel) kernel = chooseKernel(team, read, bytes, lastLevel, features);
    TeamCycleRule rule;
    rule.passBudget = passBudgetForBytes(row.readBytes);
    for (int n = 0; kernel && n < cycles; ++n) {
        TeamCycle cycle;
        // Cycles finished before this one stay in gb, which can therefore hold fewer than were
        // asked for.
        if (!team.runCycle(read, *kernel, rule, cycle)) break;
        gb.push_back(gigabytesPerSecond(tallyOf(cycle)));
    }
    team.finish();
    // This is Ready even when a stop or a missing kernel left gb empty; the caller tells that from
    // gb itself.
    return start;
}

// Why the largest team or chase of the matrix would be refused; empty when all fit.
std::string matrixRefusal(const std::vector<RowPlan>& rows, ToolContext& context) {
    for (const RowPlan& row : rows) {
        const int threads = static_cast<int>(row.readCpus.size());
        // The chase counts as one thread with one buffer. The two needs are checked apart and not
        // added up, because chaseOn gives its buffer back before the read team of the pair starts.
        for (const auto& [count, bytes] : {std::pair<int, std::uint64_t>{threads, row.readBytes},
                                           std::pair<int, std::uint64_t>{1, row.chaseBytes}}) {
            const std::string refusal = bufferRefusal(context, count, 1, bytes);
            if (!refusal.empty()) return refusal;
        }
    }
    return "";
}

}  // namespace

int runMatrix(const RunPlan& plan, MatrixTools& tools, ToolContext& context) {
    ConsoleOutput& output = context.output;
    const std::string prefix = context.programName + ": ";
    const Topology topology = topologyOf(context);
    NodeMatrix matrix = matrixShape(tools.nodes.nodes(), topology);
    matrix.cycles = plan.cycles;
    const std::uint64_t lastLevel = lastLevelCache(context.facts.caches).bytes;
    std::vector<RowPlan> rows;
    for (const MemoryNode& node : matrix.rows) {
        rows.push_back(rowPlan(node, plan, topology, lastLevel));
        const int threads = static_cast<int>(rows.back().readCpus.size());
        // Zero never gets here, as it asks for no particular number. With 8 asked and 4 CPUs
        // usable the note says that the row reads with 4.
        if (plan.nodeThreads > threads)
            output.err("Note: node " + std::to_string(node.id) + " has " + std::to_string(threads) +
                       " CPUs this process may run on; its row reads with " +
                       std::to_string(threads) + ".");
    }
    RunTrouble trouble;
    // Refused before anything runs when the largest of its teams would be.
    const std::string refusal = matrixRefusal(rows, context);
    if (!refusal.empty()) {
        output.err(prefix + "--matrix: " + refusal);
        trouble.noMemory = true;
        return exitCodeOf(trouble, context);
    }

    const std::unique_ptr<MatrixReporter> reporter = makeMatrixReporter(plan.format, output);
    RunHeader run{context.programName, plan.kernelName, plan.kernelName, "", {}};
    // One count a row, since nodes can differ in their number of CPUs.
    for (const RowPlan& row : rows)
        run.threadCounts.push_back(static_cast<int>(row.readCpus.size()));
    reporter->runStarts(run, context.facts, matrix);
    const NoiseWatch noise(context.machineLoad);
    const PassKernel* kernel = plan.kernel;
    // Asked before each pair and again between its chase and its reads, so a stop or a failed
    // standard output starts no further work.
    auto goOn = [&] { return !tools.stop.load() && !output.failed(Stream::Out); };

    for (const RowPlan& row : rows) {
        for (int column : matrix.columns) {
            // This leaves only the column loop; each later row asks goOn again at its first column
            // and measures nothing either.
            if (!goOn()) break;
            NodeBoundMachine machine(tools.machine, tools.nodes, column);
            MatrixCell cell;
            cell.cpuNode = row.node.id;
            cell.memoryNode = column;
            cell.chaseCpu = row.chaseCpu;
            cell.chaseBytes = row.chaseBytes;
            cell.readCpus = row.readCpus;
            cell.readBytes = row.readBytes;
            // Until a kernel is settled the cell carries the name from the plan, such as auto; the
            // name of the one that ran replaces it after the reads.
            cell.kernel = kernel ? kernel->name : plan.kernelName;

            const ChaseEnd chased = chaseOn(row.chaseCpu, static_cast<std::size_t>(row.chaseBytes),
                                            plan.cycles, machine, tools, cell.latencyNs);
            // A chase that was stopped midway counts as not done, and its rounds are given as 0.
            cell.chased = chased == ChaseEnd::Done;
            cell.rounds = cell.chased ? plan.cycles : 0;
            if (chased != ChaseEnd::Done && chased != ChaseEnd::Stopped) {
                output.err(prefix + chaseFailure(chased, row, column));
                // The one flag stands for every way a pair can fail, a CPU or thread that could
                // not be had included.
                trouble.noMemory = true;
            }
            if (goOn()) {
                const TeamStart start = readCycles(row, plan.cycles, machine, tools, kernel,
                                                   lastLevel, featuresOf(context), cell.readGb);
                if (start != TeamStart::Ready) {
                    // A team that does not start while a stop is under way gets no message, though
                    // the flag below is still set.
                    if (!tools.stop.load()) output.err(prefix + readFailure(start, row, column));
                    trouble.noMemory = true;
                }
                if (kernel) cell.kernel = kernel->name;
            }
            // Taken after both measurements, so that the cell's binding covers the chase's buffer
            // and the readers' buffers.
            cell.binding = bindingOfAll(column, machine.takeBindings());
            // One of the two figures is enough for a cell; a pair with neither is left out of the
            // tables.
            if (cell.chased || !cell.readGb.empty()) {
                matrix.cells.push_back(cell);
                reporter->pair(cell);
            }
        }
    }
    if (!output.failed(Stream::Out)) reporter->tables(matrix);

    std::vector<double> spreads;
    for (const MatrixCell& cell : matrix.cells) {
        const double range = relativeRange(statsOf(cell.readGb));
        // A negative range means there is no spread to speak of and must not pull the median down.
        if (range >= 0) spreads.push_back(range);
    }
    const int most = rows.empty() ? 1 : static_cast<int>(rows.front().readCpus.size());
    const std::string doubt = noise.note(spreads.empty() ? -1 : spreadOf(spreads).median, most);
    if (!doubt.empty()) output.err(doubt);

    const int code = exitCodeOf(trouble, context);
    // A stop also replaces EXIT_NO_MEMORY, because a team that the stop kept from starting has set
    // noMemory above. Other failure codes stand. Without a recorded signal the code is that of
    // SIGNAL_INT.
    if ((code == 0 || code == EXIT_NO_MEMORY) && tools.stop.load())
        return EXIT_SIGNAL_BASE + (interruptSignal() ? interruptSignal() : SIGNAL_INT);
    return code;
}

// MatrixTools holds references, so the chaser is a local that outlives the run. The settle and
// round times keep their defaults of 50 ms and 150 ms.
int matrixMain(const RunPlan& plan, ToolContext& context) {
    MemoryChaser chaser;
    TeamMachine& machine = context.teamMachine ? *context.teamMachine : systemTeamMachine();
    MatrixTools tools{machine, systemMemoryNodes(), chaser, stopToken()};
    return runMatrix(plan, tools, context);
}
