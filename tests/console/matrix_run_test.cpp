// --matrix: the plan it makes or why it is refused, the rows and columns a
// machine's nodes give, and its run on a fake machine of two nodes: where
// each pair's threads run and which node their memory is asked of, the
// tables, the records, the memory guard and a stop.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "console/cli/run_plan.h"
#include "console/run/matrix_run.h"
#include "console/sys/interrupt.h"
#include "tests/console/console_fakes.h"
#include "tests/engine/team_fakes.h"

namespace {

using Args = std::vector<std::string>;
using nlohmann::json;

// Two nodes of two cores each: CPUs 0 and 1 on node 0, 2 and 3 on node 1.
Topology twoNodes() {
    Topology topology;
    // The second value makes each CPU a core of its own, and the fourth, id / 2, is its node: 0,
    // 0, 1, 1. The count of nodes set below must agree with these numbers.
    for (int id = 0; id < 4; ++id) topology.cpus.push_back({id, id, 0, id / 2, 0});
    topology.nodes = 2;
    return topology;
}

// The plan is parsed against this view, while the rig gives the run the same twoNodes() topology.
// Both sides must describe one machine, or the plan's limits and the run's rows would not match.
MachineView twoNodeView() {
    MachineView view;
    view.topology = twoNodes();
    view.features = FEATURE_SSE2 | FEATURE_AVX2;
    return view;
}

TEST(MatrixPlan, ShapesTheRun) {
    // `nodeThreads` is the count for each node. It stays 0 both when no count is given and for
    // "all", and the run then reads with every CPU of the row's node. `bytes` is 0 when no size is
    // given. Two lines without --cycles expect a plain 5, so changing TABLE_DEFAULT_CYCLES means
    // changing them too.
    const struct {
        Args args;
        int nodeThreads;
        int cycles;
        std::uint64_t bytes;
        const char* kernel;
    } cases[] = {
        {{"--matrix"}, 0, TABLE_DEFAULT_CYCLES, 0, "auto"},
        {{"--matrix", "--threads", "all"}, 0, TABLE_DEFAULT_CYCLES, 0, "auto"},
        {{"--matrix", "--threads", "1", "--cycles", "2"}, 1, 2, 0, "auto"},
        {{"--size", "8M", "--matrix", "--kernel", "sse2", "--format", "csv"},
         0,
         5,
         8ull << 20,
         "sse2"},
        {{"--matrix", "--pin", "cores"}, 0, 5, 0, "auto"},
    };
    for (const auto& c : cases) {
        const PlanParse parsed = parsePlan(c.args, twoNodeView());
        ASSERT_TRUE(parsed.ok) << parsed.error;
        EXPECT_EQ(parsed.plan.action, PlanAction::Matrix);
        EXPECT_EQ(parsed.plan.nodeThreads, c.nodeThreads) << testing::PrintToString(c.args);
        EXPECT_EQ(parsed.plan.cycles, c.cycles);
        EXPECT_EQ(parsed.plan.bytes, c.bytes);
        EXPECT_EQ(parsed.plan.kernelName, c.kernel);
    }
}

TEST(MatrixPlan, RefusesWhatItHasNoUseForSayingWhy) {
    // The thread limit at this stage is the whole machine's: 5 is refused against 4 CPUs. A count
    // of 3 passes although each node has only 2 CPUs; the run itself lowers that one and prints a
    // note.
    const struct {
        Args args;
        const char* says;
    } cases[] = {
        {{"--matrix", "--sweep"}, "--matrix and --sweep are two different runs"},
        {{"--matrix", "--loaded-latency"}, "--matrix and --loaded-latency are two"},
        {{"--stream", "--matrix"}, "--matrix and --stream are two"},
        {{"--matrix", "--test", "copy"}, "runs its own tests"},
        {{"--matrix", "--threads", "1,2"}, "one count with --matrix"},
        {{"--matrix", "--pin", "none"}, "--pin none is not offered"},
        {{"--matrix", "--pages", "huge"}, "drop --pages"},
        {{"--matrix", "--plot", "m.svg"}, "--plot draws the chart"},
        {{"--matrix", "--threads", "5"}, "more than the 4 CPUs"},
        {{"--matrix=1"}, "takes no value"},
    };
    for (const auto& c : cases) {
        const PlanParse parsed = parsePlan(c.args, twoNodeView());
        ASSERT_FALSE(parsed.ok) << testing::PrintToString(c.args);
        EXPECT_NE(parsed.error.find(c.says), std::string::npos) << parsed.error;
    }
}

TEST(MatrixShape, RowsAreNodesWithTheProcesssCpusColumnsEveryNode) {
    Topology firstThree = twoNodes();
    firstThree.cpus.pop_back();  // the process may not run on CPU 3
    Topology oneNodeOnly = twoNodes();
    oneNodeOnly.cpus.resize(2);  // nor on any CPU of node 1
    // `nodes` is what the system lists and `topology` what the process may use. A row keeps the
    // CPUs found in both, and a node left with none gets no row but still its column: {2, 3}
    // against CPUs 0 to 2 leaves {2}. CPUs 2 and 3 listed again under node 2 make no second row
    // for them. When the list is empty or names none of the process's CPUs, the topology's nodes
    // are used. With no topology either, one row with an empty CPU list remains, which is not the
    // same as no rows.
    const struct {
        const char* what;
        std::vector<MemoryNode> nodes;
        Topology topology;
        std::vector<std::vector<int>> rowCpus;
        std::vector<int> rowIds;
        std::vector<int> columns;
    } cases[] = {
        {"two nodes", {{0, {0, 1}}, {1, {2, 3}}}, twoNodes(), {{0, 1}, {2, 3}}, {0, 1}, {0, 1}},
        {"a CPU the process may not use",
         {{0, {0, 1}}, {1, {2, 3}}},
         firstThree,
         {{0, 1}, {2}},
         {0, 1},
         {0, 1}},
        {"a node of memory only",
         {{0, {0, 1}}, {1, {2, 3}}, {2, {}}},
         twoNodes(),
         {{0, 1}, {2, 3}},
         {0, 1},
         {0, 1, 2}},
        {"a node of memory only listed with the CPUs near it",
         {{0, {0, 1}}, {1, {2, 3}}, {2, {2, 3}}},
         twoNodes(),
         {{0, 1}, {2, 3}},
         {0, 1},
         {0, 1, 2}},
        {"a node none of whose CPUs is the process's",
         {{0, {0, 1}}, {1, {2, 3}}},
         oneNodeOnly,
         {{0, 1}},
         {0},
         {0, 1}},
        {"nodes the system does not list: the topology's",
         {},
         twoNodes(),
         {{0, 1}, {2, 3}},
         {0, 1},
         {0, 1}},
        {"nothing known: one node of any CPU", {}, Topology{}, {{}}, {0}, {0}},
        {"nodes listed without the process's CPUs: the topology's",
         {{0, {}}},
         twoNodes(),
         {{0, 1}, {2, 3}},
         {0, 1},
         {0, 1}},
    };
    for (const auto& c : cases) {
        const NodeMatrix shape = matrixShape(c.nodes, c.topology);
        std::vector<std::vector<int>> rowCpus;
        std::vector<int> rowIds;
        // The ids and the CPU lists are taken apart so that a mismatch prints whole vectors, named
        // by the case's `what`.
        for (const MemoryNode& row : shape.rows) {
            rowCpus.push_back(row.cpus);
            rowIds.push_back(row.id);
        }
        EXPECT_EQ(rowCpus, c.rowCpus) << c.what;
        EXPECT_EQ(rowIds, c.rowIds) << c.what;
        EXPECT_EQ(shape.columns, c.columns) << c.what;
    }
}

// Two nodes whose blocks are real memory (the bound machine writes every
// page); each block remembers the node it was asked for and the CPU its
// thread was bound to then. A node in `unbindable` refuses its binding.
class FakeNodes : public MemoryNodes {
public:
    struct Asked {
        int node;
        int cpu;
    };

    // Keeps a reference, so the machine must outlive this object; the rig declares it first for
    // that reason.
    explicit FakeNodes(FakeTeamMachine& boundBy) : machine(boundBy) {}

    // The same split of CPUs as twoNodes(). If the two differed, the rows would lose CPUs.
    std::vector<MemoryNode> nodes() override { return {{0, {0, 1}}, {1, {2, 3}}}; }

    void* obtainOn(int node, std::size_t bytes, NodeBinding& binding) override {
        // The thread that asks is looked up among the bound ones, which ties each block to the CPU
        // its user runs on; -1 records a thread that was not bound. The lookup is done before
        // `guard` is taken, so this lock is never held during a call into the other fake.
        const auto bound = machine.boundCpus();
        const auto at = bound.find(std::this_thread::get_id());
        std::lock_guard<std::mutex> lock(guard);
        asked.push_back({node, at == bound.end() ? -1 : at->second});
        const bool refused = unbindable.count(node) != 0;
        // A refused binding still comes with a usable block. The run goes on with memory that may
        // lie elsewhere, and `bound` and the reason are what its report has to pass on.
        binding = NodeBinding{node, "bind", !refused, refused ? "refused here" : ""};
        ++live;
        return new char[bytes];
    }

    void release(void* block, std::size_t) override {
        std::lock_guard<std::mutex> lock(guard);
        --live;
        delete[] static_cast<char*>(block);
    }

    std::vector<Asked> takeAsked() {
        std::lock_guard<std::mutex> lock(guard);
        // The swap empties the record as it hands it over, so a second call returns only what was
        // asked since the first.
        std::vector<Asked> taken;
        taken.swap(asked);
        return taken;
    }

    std::set<int> unbindable;
    // Blocks obtained and not yet released. It changes under `guard`, while the tests read it
    // without the lock, and so only after the run has returned.
    int live = 0;

private:
    FakeTeamMachine& machine;
    std::mutex guard;
    std::vector<Asked> asked;
};

// A chase that takes its block and answers at once, 10 ns more each pair:
// the pairs in order give 100, 110, 120 and 130 ns.
class StepChaser : public Chaser {
public:
    bool prepare(TeamMachine& machine, std::size_t bytes) override {
        block = machine.obtain(bytes);
        held = bytes;
        return block != nullptr;
    }
    bool measure(std::uint64_t, std::uint64_t, int, const std::atomic<bool>& stop,
                 Spread& ns) override {
        const double at = 100.0 + 10 * calls++;
        // The range is lopsided, 1 below and 2 above, so 100 reads 99.0-102.0 and a report that
        // swapped or mirrored the two ends would not match.
        ns = Spread{at, at - 1, at + 2};
        // `calls` already includes the current call, so a value of 2 stops inside the second one,
        // and 0 can never match. The flag goes up before it is read for the return value, so this
        // same call answers false although its figures have been filled in. `stopSet` must point
        // somewhere whenever `stopAtCall` is set; the rig's run() sees to that.
        if (stopAtCall == calls) stopSet->store(true);
        return !stop.load();
    }
    void release(TeamMachine& machine) override { machine.release(block, held); }

    void* block = nullptr;
    std::size_t held = 0;
    int calls = 0;
    int stopAtCall = 0;  // the call that stops the run; 0 for none
    std::atomic<bool>* stopSet = nullptr;
};

// Everything a matrix run touches, fresh for each test. `nodes` refers to `machine`, and `context`
// is built from `worker` and `output`, so the order of the members matters.
struct MatrixRig {
    FakeTeamMachine machine;
    FakeNodes nodes{machine};
    StepChaser chaser;
    SteadyMachine worker;
    CapturedOutput output;
    ToolContext context{worker, output, "quillory", fixedFacts(), false};
    std::atomic<bool> stop{false};

    int run(const Args& args) {
        clearInterrupt();
        context.topology = twoNodes();
        chaser.stopSet = &stop;
        const PlanParse parsed = parsePlan(args, twoNodeView());
        EXPECT_TRUE(parsed.ok) << parsed.error;
        MatrixTools tools{machine, nodes, chaser, stop};
        // Starts at -1 so that a run that never delivered its code cannot pass for one that ended
        // with 0.
        int code = -1;
        withinSeconds(60, [&] { code = runMatrix(parsed.plan, tools, context); });
        return code;
    }
};

// Two cycles give each figure a spread, and the named kernel leaves nothing to a trial, so the
// expected lines can say sse2.
const Args SMALL{"--matrix", "--size", "64K", "--cycles", "2", "--kernel", "sse2"};

// Takes the first list by value, so adding options to SMALL leaves SMALL itself unchanged for the
// other tests.
Args with(Args args, const Args& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(MatrixRun, EachPairRunsOnItsRowsCpusWithMemoryAskedOfItsColumnsNode) {
    MatrixRig rig;
    ASSERT_EQ(rig.run(SMALL), 0);
    const std::vector<FakeNodes::Asked> asked = rig.nodes.takeAsked();
    // A pair at a time, row by row: the chase's block, then the two read threads'.
    ASSERT_EQ(asked.size(), 4u * 3);
    const int rows[] = {0, 0, 1, 1}, columns[] = {0, 1, 0, 1};
    for (int pair = 0; pair < 4; ++pair) {
        // Three blocks belong to each pair, so pair 2 starts at block 6. Its row is node 1, and
        // the chase must have asked from CPU 1 * 2 + 1 = 3 for memory on node 0.
        const FakeNodes::Asked* blocks = &asked[static_cast<std::size_t>(pair) * 3];
        EXPECT_EQ(blocks[0].cpu, rows[pair] * 2 + 1) << "the chase on its node's last CPU";
        std::set<int> readCpus;
        for (int b = 0; b < 3; ++b) {
            EXPECT_EQ(blocks[b].node, columns[pair]) << "pair " << pair << ", block " << b;
            if (b > 0) readCpus.insert(blocks[b].cpu);
        }
        // The two read threads ask in whichever order they get to run, so their CPUs are compared
        // as a set. A set of two also shows that they did not share one CPU.
        EXPECT_EQ(readCpus, std::set<int>({rows[pair] * 2, rows[pair] * 2 + 1})) << pair;
    }
    EXPECT_EQ(rig.nodes.live, 0);
}

TEST(MatrixRun, TextGivesALineAPairThenBothTablesWithEachFigureInItsCell) {
    MatrixRig rig;
    ASSERT_EQ(rig.run(SMALL), 0);
    const std::vector<std::string>& out = rig.output.outLines;
    // The heading, a line for each of the four pairs, then the two tables of four lines with one
    // line ahead of each, and the binding line last. The latency table is therefore out[6] to
    // out[9] and the read table out[11] to out[14].
    ASSERT_EQ(out.size(), 1u + 4 + 1 + 4 + 1 + 4 + 1) << testing::PrintToString(out);
    EXPECT_EQ(out[0],
              "2 memory nodes: the matrix is 2 x 2 (rows: the CPUs of a node; columns: "
              "memory on a node)");
    EXPECT_EQ(out[3].rfind("CPUs of node 1, memory on node 0: latency 120.0 ns (119.0-122.0) on "
                           "CPU 3, read ",
                           0),
              0u)
        << out[3];
    EXPECT_NE(out[3].find(") on 2 threads, kernel sse2; memory on node 0 (bind)"),
              std::string::npos)
        << out[3];
    EXPECT_EQ(out[6],
              "Latency, ns a load: median (low-high) of 2 rounds of one thread chasing "
              "64 KiB");
    EXPECT_EQ(out[7], "CPUs \\ memory       node 0                node 1");
    EXPECT_EQ(out[8], "node 0 (CPUs 0-1)   100.0 (99.0-102.0)    110.0 (109.0-112.0)");
    EXPECT_EQ(out[9], "node 1 (CPUs 2-3)   120.0 (119.0-122.0)   130.0 (129.0-132.0)");
    EXPECT_EQ(out[11].rfind("Read, GB / sec. (1,048,576,000 bytes): median (min-max) of 2 "
                            "cycles, 64 KiB each thread, kernel sse2",
                            0),
              0u)
        << out[11];
    // Latencies come from the chaser and are known to the digit. The read rates are measured on
    // the fake machine and vary, so only the names of the rows are checked here.
    EXPECT_EQ(out[13].rfind("node 0 (CPUs 0-1)   ", 0), 0u);
    EXPECT_EQ(out[14].rfind("node 1 (CPUs 2-3)   ", 0), 0u);
    EXPECT_EQ(out.back(), "Memory bound to each column's node (bind) for every pair.");
    EXPECT_TRUE(rig.output.errLines.empty()) << testing::PrintToString(rig.output.errLines);
}

TEST(MatrixRun, JsonGivesARecordAPairWithItsBindingAndCsvRowsMatchTheirHeader) {
    MatrixRig rig;
    rig.nodes.unbindable = {1};
    ASSERT_EQ(rig.run(with(SMALL, {"--format", "json"})), 0);
    const std::vector<std::string>& out = rig.output.outLines;
    ASSERT_EQ(out.size(), 1u + 4);
    EXPECT_EQ(json::parse(out[0])["record"], "run");
    for (std::size_t i = 1; i < out.size(); ++i) {
        const json record = json::parse(out[i]);
        // Pairs go row by row after the run's own record: i = 3 gives 2 / 2 = 1 and 2 % 2 = 0, the
        // CPUs of node 1 with memory on node 0. That is the chaser's third answer, 120 ns, on CPU
        // 3.
        const int row = static_cast<int>(i - 1) / 2, column = static_cast<int>(i - 1) % 2;
        EXPECT_EQ(record["record"], "matrix");
        EXPECT_EQ(record["node_cpu"], row);
        EXPECT_EQ(record["node_memory"], column);
        EXPECT_EQ(record["chase_cpu"], row * 2 + 1);
        EXPECT_EQ(record["read_cpus"], std::vector<int>({row * 2, row * 2 + 1}));
        EXPECT_EQ(record["latency_ns"], 100.0 + 10 * static_cast<double>(i - 1));
        EXPECT_EQ(record["latency_low_ns"], 99.0 + 10 * static_cast<double>(i - 1));
        EXPECT_EQ(record["read_cycles"], 2);
        EXPECT_GT(record["read_gb_per_second"].get<double>(), 0);
        EXPECT_LE(record["read_min_gb_per_second"].get<double>(),
                  record["read_gb_per_second"].get<double>());
        EXPECT_EQ(record["binding"]["node"], column);
        EXPECT_EQ(record["binding"]["policy"], "bind");
        // Only column 1 was made unbindable, so the reason must be there for that column and
        // missing from the other, not present and empty.
        EXPECT_EQ(record["binding"]["bound"], column == 0) << out[i];
        EXPECT_EQ(record["binding"].contains("why"), column == 1);
    }
    // The tables go to standard error, saying which pairs were not bound.
    const std::vector<std::string>& err = rig.output.errLines;
    EXPECT_NE(std::find(err.begin(), err.end(),
                        "  node 0 -> node 1: memory not bound: node 1 asked (bind), refused here"),
              err.end())
        << testing::PrintToString(err);

    // A second rig, because the chaser must count from 100 again and both nodes must accept their
    // binding.
    MatrixRig csv;
    ASSERT_EQ(csv.run(with(SMALL, {"--format", "csv"})), 0);
    ASSERT_EQ(csv.output.outLines.size(), 1u + 4);
    auto fields = [](const std::string& line) { return std::count(line.begin(), line.end(), ','); };
    for (const std::string& row : csv.output.outLines)
        EXPECT_EQ(fields(row), fields(csv.output.outLines[0])) << row;
    EXPECT_EQ(
        csv.output.outLines[2].rfind("matrix,0,1,1,65536,110.00,109.00,112.00,2,65536,sse2,2,", 0),
        0u)
        << csv.output.outLines[2];
    EXPECT_NE(csv.output.outLines[2].find(",1,bind,yes"), std::string::npos);
}

TEST(MatrixRun, AStopEndsThePairThatRunsAndTheTablesShowWhatWasMeasured) {
    MatrixRig rig;
    rig.chaser.stopAtCall = 2;  // inside the second pair's chase
    // Nothing calls requestInterrupt here, so this exit code has to follow from the stop flag
    // alone.
    EXPECT_EQ(rig.run(SMALL), EXIT_INTERRUPTED);
    const std::vector<std::string>& out = rig.output.outLines;
    // One pair line in place of four, while both tables keep their full shape. The second pair's
    // chase had written 110 ns, but its measure answered false, so the cell shows a dash like
    // those of the pairs never started.
    ASSERT_EQ(out.size(), 1u + 1 + 1 + 4 + 1 + 4 + 1) << testing::PrintToString(out);
    EXPECT_EQ(out[1].rfind("CPUs of node 0, memory on node 0: latency 100.0 ns", 0), 0u);
    EXPECT_EQ(out[5], "node 0 (CPUs 0-1)   100.0 (99.0-102.0)   -");
    EXPECT_EQ(out[6], "node 1 (CPUs 2-3)   -                    -");
    EXPECT_EQ(rig.nodes.live, 0);
}

TEST(MatrixRun, MoreThreadsThanANodesCpusReadWithAllOfThemAndSaySo) {
    MatrixRig rig;
    ASSERT_EQ(rig.run(with(SMALL, {"--threads", "3", "--format", "json"})), 0);
    for (std::size_t i = 1; i < rig.output.outLines.size(); ++i)
        EXPECT_EQ(json::parse(rig.output.outLines[i])["read_cpus"].size(), 2u);
    // at() throws when there is no line, which fails the test cleanly where an index would read
    // past the end.
    EXPECT_EQ(rig.output.errLines.at(0),
              "Note: node 0 has 2 CPUs this process may run on; its row reads with 2.");
}

TEST(MatrixRun, BuffersBeyondTheMemoryLeftAreRefusedBeforeAnythingIsObtained) {
    MatrixRig rig;
    rig.context.availableMemory = [] {
        // 64 MiB are left and one buffer alone wants 100 MiB, so the refusal does not depend on
        // how many buffers the run adds up.
        return MemoryRoom{std::uint64_t{64} << 20, MemoryBound::System};
    };
    EXPECT_EQ(rig.run({"--matrix", "--size", "100M", "--kernel", "sse2"}), EXIT_NO_MEMORY);
    // No node was ever asked for memory, which shows that the check comes before the first
    // allocation and not after a failed one.
    EXPECT_TRUE(rig.nodes.takeAsked().empty());
    EXPECT_TRUE(rig.output.outLines.empty());
    ASSERT_EQ(rig.output.errLines.size(), 1u);
    EXPECT_EQ(rig.output.errLines[0].rfind("quillory: --matrix: ", 0), 0u)
        << rig.output.errLines[0];
}

}  // namespace
