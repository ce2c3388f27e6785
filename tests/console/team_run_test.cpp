// The tool with threads, kernels and sizes beyond the dialog's, run on the
// fake team machine: its lines, its choices, stops and every buffer back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "console/sys/interrupt.h"
#include "engine/catalogue.h"
#include "engine/kernel_choice.h"
#include "engine/measurement_worker.h"
#include "tests/console/tool_run_fixture.h"

namespace {

using nlohmann::json;
using TeamRun = ToolRunTest<SteadyMachine>;

// The size check must come first. For a 3-character text and a 5-character tail the subtraction
// would wrap, and compare would throw std::out_of_range instead of answering false.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Checks two things, since the first alone would pass if one thread handed back the whole team's
// blocks. The tests call it last, once run has returned.
void expectEverythingBack(FakeTeamMachine& team) {
    expectEveryBlockBack(team);
    EXPECT_EQ(team.releasedByOthers(), 0) << "each thread gives back its own buffers";
}

TEST_F(TeamRun, EachCycleIsTheDialogsLineThenWhatDiffers) {
    EXPECT_EQ(run({"--threads", "4", "--cycles", "2"}), 0);
    ASSERT_EQ(output.outLines.size(), 4u);
    for (int n = 1; n <= 2; ++n) {
        const std::string& line = output.outLines[n - 1];
        EXPECT_EQ(line.rfind("Fill Memory : ", 0), 0u) << line;
        EXPECT_TRUE(
            endsWith(line, " / measuring loop:" + std::to_string(n) + "  [4 threads, words]"))
            << line;
    }
    EXPECT_EQ(output.outLines[2].rfind("Summary: Fill Memory on 100 Mega Byte, 2 cycles: ", 0), 0u);
    EXPECT_EQ(output.outLines[3].rfind("Threads: 4, slowest ", 0), 0u) << output.outLines[3];
    EXPECT_EQ(machine.passes, 0) << "the dialog's worker measured nothing";
    // One thread a CPU, the cores' first hardware threads first.
    std::set<int> cpus;
    // Four threads must yield four different CPUs: were two bound to the same one, the set would
    // merge them and hold three.
    for (const auto& entry : team.boundCpus()) cpus.insert(entry.second);
    EXPECT_EQ(cpus, (std::set<int>{0, 1, 2, 3}));
    expectEverythingBack(team);
}

TEST_F(TeamRun, AllIsEveryCpuTheProcessMayUseAndNoneLeavesThemUnbound) {
    // With CPU 3 taken off the fixture's topology, "all" must come to 3 threads, so the count
    // follows the topology and not the processors of the host.
    topology.cpus.resize(3);
    EXPECT_EQ(run({"--threads", "all", "--cycles", "1", "--pin", "none"}), 0);
    ASSERT_FALSE(output.outLines.empty());
    EXPECT_TRUE(endsWith(output.outLines[0], "[3 threads, words]")) << output.outLines[0];
    for (const auto& entry : team.boundCpus()) EXPECT_EQ(entry.second, -1);
    expectEverythingBack(team);
}

TEST_F(TeamRun, RecordsCarryThreadsKernelAndEachThreadsFigure) {
    EXPECT_EQ(run({"--threads", "2", "--kernel", "avx2", "--size", "64K", "--test", "copy",
                   "--cycles", "2", "--format", "json"}),
              0);
    ASSERT_EQ(output.outLines.size(), 4u);
    const json runRecord = json::parse(output.outLines[0]);
    EXPECT_EQ(runRecord["kernel"], "avx2");
    EXPECT_EQ(runRecord["threads"], 2);
    const json cycle = json::parse(output.outLines[1]);
    EXPECT_EQ(cycle["threads"], 2);
    EXPECT_EQ(cycle["kernel"], "avx2");
    EXPECT_EQ(cycle["size_bytes"], 65536);
    // The size is in units of 1048576 bytes: 65536 / 1048576 = 0.0625.
    EXPECT_DOUBLE_EQ(cycle["size"].get<double>(), 0.0625);
    ASSERT_EQ(cycle["thread_bytes_per_second"].size(), 2u);
    // The whole is the bytes of both over the time to the last one's end.
    const double both = cycle["thread_bytes_per_second"][0].get<double>() +
                        cycle["thread_bytes_per_second"][1].get<double>();
    // Dividing by the slower thread's time can only lower the total. If both copy 1 GB, one in 1 s
    // and the other in 2 s, the whole makes 2 / 2 = 1 GB/s while the two rates add up to 1.5. The
    // factor leaves a thousandth for rounding.
    EXPECT_LE(cycle["bytes_per_second"].get<double>(), both * 1.001);
    const json summary = json::parse(output.outLines[3]);
    EXPECT_EQ(summary["record"], "summary");
    EXPECT_LE(summary["slowest_thread_gb_per_second"].get<double>(),
              summary["fastest_thread_gb_per_second"].get<double>());
    for (const FakeTeamMachine::Pass& pass : team.takePasses()) EXPECT_EQ(pass.kernel, "avx2");
}

TEST_F(TeamRun, AutoRunsTheFastestAndNamesIt) {
    // Nanoseconds a pass takes: 0.1 ms here against 1 ms for the others. The kernel can be chosen
    // because the fixture's features include AVX2.
    team.kernelNs["avx2"] = 100000;  // ten times faster than the rest
    EXPECT_EQ(run({"--kernel", "auto", "--cycles", "1", "--format", "json"}), 0);
    ASSERT_GE(output.outLines.size(), 2u);
    // Records name the kernel that ran; the run record also what was asked for.
    const json run = json::parse(output.outLines[0]);
    EXPECT_EQ(run["kernel"], "avx2");
    EXPECT_EQ(run["kernel_asked"], "auto");
    EXPECT_EQ(json::parse(output.outLines[1])["kernel"], "avx2");
}

TEST_F(TeamRun, AutosTrialOnMainMemoryReachesTwiceBeyondTheLastLevelCache) {
    // Only the last level counts: the 48 MiB of level 3 doubled give 96 MiB, and the 1 MiB of
    // level 2 changes nothing.
    const struct {
        std::vector<CacheLevel> caches;
        std::size_t trialBytes;
    } cases[] = {
        {{{2, CacheType::Unified, 1u << 20}, {3, CacheType::Unified, 48u << 20}}, 96u << 20},
        {{}, TeamTrial::TRIAL_MIN_BYTES},  // unknown caches: the least trial
    };
    for (const auto& c : cases) {
        facts.caches = c.caches;
        ASSERT_EQ(run({"--kernel", "auto", "--size", "1000", "--cycles", "1"}), 0);
        std::set<std::size_t> tried;
        // Trial passes are told from measured ones by being smaller than the 1000M buffer. The set
        // folds the passes of the kernels tried into their sizes, so a single element means they
        // were compared on the same amount of memory.
        for (const FakeTeamMachine::Pass& pass : team.takePasses())
            if (pass.bytes < bufferBytesFor(1000)) tried.insert(pass.bytes);
        EXPECT_EQ(tried, std::set<std::size_t>{c.trialBytes}) << c.caches.size() << " caches";
    }
}

TEST_F(TeamRun, AKernelTheMachineLacksIsABadArgument) {
    // The fixture's features are SSE2 and AVX2, so this is refused on any host, even one with
    // AVX-512.
    EXPECT_EQ(run({"--kernel", "avx512", "--cycles", "1"}), EXIT_USAGE);
    EXPECT_TRUE(output.outLines.empty());
    ASSERT_EQ(output.errLines.size(), 2u);
    EXPECT_NE(output.errLines[0].find("cannot run the avx512 kernel"), std::string::npos);
    EXPECT_EQ(output.errLines[1], "Try 'quillory --help'.");
    EXPECT_EQ(team.counting.counts().obtains, 0);
}

TEST_F(TeamRun, OneThreadsRefusedBuffersReleaseEveryonesAndEndWithCode3) {
    int obtains = 0;
    // Copy takes two buffers for each of 4 threads, 8 in all. Refusing just the fifth request
    // leaves buffers already obtained, which the run must give back even though it never measures.
    team.counting.refuse = [&](std::uint32_t) { return ++obtains == 5; };
    EXPECT_EQ(run({"--threads", "4", "--test", "copy", "--cycles", "1"}), EXIT_NO_MEMORY);
    EXPECT_TRUE(output.outLines.empty());
    ASSERT_EQ(output.errLines.size(), 1u);
    EXPECT_EQ(output.errLines[0],
              "quillory: two buffers of 100M for each of 4 threads cannot be obtained");
    expectEverythingBack(team);
}

TEST_F(TeamRun, BuffersBeyondTheAvailableMemoryAreRefusedBeforeAnythingIsObtained) {
    // 1 GiB of room, of which the run may take nine tenths: 921.6 MiB.
    const std::string what = "quillory: 4 threads with two buffers of 116M each need more than ";
    // The room of 921.6 MiB over 8 buffers is 115.2 MiB, or 117964.8 KiB, rounded down to 117964K.
    // At 116M a thread needs 232 MiB, and 921.6 / 232 = 3.97 allows 3 threads.
    const std::string fits = "; what fits: --size 117964K with 4 threads, or --threads 3 with 116M";
    const struct {
        MemoryRoom (*room)();
        std::vector<std::string> args;
        int exit;
        std::string line;
    } cases[] = {
        {[] {
             return MemoryRoom{1ull << 30, MemoryBound::System};
         },
         {"--threads", "4", "--test", "copy", "--size", "116M", "--cycles", "1"},  // 928 MiB
         3,
         what + "the 921.6 MiB this run may take: the system has 1 GiB available, and 90 % of it " +
             "is used as the limit" + fits},
        {[] {
             return MemoryRoom{1ull << 30, MemoryBound::Cgroup};
         },
         {"--threads", "4", "--test", "copy", "--size", "116M", "--cycles", "1"},
         3,
         what + "the 921.6 MiB this run may take: the cgroup allows 1 GiB more, and 90 % of it " +
             "is used as the limit" + fits},
        // A cgroup at its limit has room for nothing.
        {[] {
             // A room of 0 with a bound is a known answer, so there is no smaller size or team to
             // advise. It differs from the default MemoryRoom in the last case, which sets no
             // limit.
             return MemoryRoom{0, MemoryBound::Cgroup};
         },
         {"--threads", "4", "--test", "copy", "--size", "116M", "--cycles", "1"},
         3,
         what + "the 0 bytes this run may take: the cgroup allows 0 bytes more, and 90 % of it " +
             "is used as the limit; nothing of this kind fits"},
        {[] {
             return MemoryRoom{1ull << 30, MemoryBound::Cgroup};
         },
         {"--threads", "4", "--test", "copy", "--size", "115M", "--cycles", "1"},  // 920 MiB
         0,
         ""},
        {[] {
             // One buffer for each thread makes 4 * 230 = 920 MiB. Counted as two, as for copy, it
             // would be 1840 MiB and be refused.
             return MemoryRoom{1ull << 30, MemoryBound::System};
         },
         {"--threads", "4", "--size", "230M", "--cycles", "1"},  // fill holds one buffer
         0,
         ""},
        // Nothing says: only the address space is asked.
        {[] { return MemoryRoom{}; },
         {"--threads", "4", "--test", "copy", "--size", "116M", "--cycles", "1"},
         0,
         ""},
    };
    for (const auto& c : cases) {
        output = CapturedOutput();
        team.counting.refuse = nullptr;
        availableMemory = c.room;
        // The obtain count runs on through the cases, and those that exit with 0 do obtain
        // buffers, so a refusal is compared with the count just before it.
        const int before = team.counting.counts().obtains;
        EXPECT_EQ(run(c.args), c.exit) << c.line;
        if (c.exit == 0) continue;
        EXPECT_EQ(team.counting.counts().obtains, before) << "nothing obtained";
        EXPECT_TRUE(output.outLines.empty());
        EXPECT_EQ(output.errLines, std::vector<std::string>{c.line});
    }
}

TEST_F(TeamRun, BuffersBeyondTheAddressSpaceAreRefusedBeforeAnythingIsObtained) {
    // Each test's buffers are counted from its row: fill writes one, copy reads a second.
    const struct {
        const char* test;
        int buffers;
        const char* counted;
    } cases[] = {{"fill", 1, "one buffer"}, {"copy", 2, "two buffers"}};
    for (const auto& c : cases) {
        int asked = 0;
        // The fake refuses and names what would fit, 700 MiB or 2 threads, and the message has to
        // pass on just these figures. It is set anew for each case because it holds a reference to
        // that case's asked.
        addressFit = [&](int, int buffers, std::uint64_t) {
            asked = buffers;
            return AddressFit{false, 700ull << 20, 2};
        };
        output = CapturedOutput{};
        EXPECT_EQ(run({"--threads", "4", "--test", c.test, "--size", "1000", "--cycles", "1"}),
                  EXIT_NO_MEMORY);
        EXPECT_EQ(asked, c.buffers) << c.test;
        EXPECT_TRUE(output.outLines.empty());
        const std::vector<std::string> expected{
            std::string("quillory: 4 threads with ") + c.counted +
            " of 1000M each do not fit in this process's address "
            "space; what fits: --size 700M with 4 threads, or --threads 2 with 1000M"};
        EXPECT_EQ(output.errLines, expected);
        EXPECT_EQ(team.counting.counts().obtains, 0);
        EXPECT_TRUE(team.boundCpus().empty()) << "no thread was started";
    }
}

TEST_F(TeamRun, AStopEndsEveryThreadWithinOneCycleAndTheSummaryIsPrinted) {
    std::atomic<int> passes{0}, afterStop{0};
    // May run on several of the team's threads at once, hence the atomics. The stop is looked for
    // before it is requested, so the pass that raises it is not counted as one after it.
    team.afterPass = [&] {
        if (interruptRequested()) ++afterStop;
        // In the second cycle: the first ends on its deadline, after about
        // 1000 passes of 1 ms each on the fake's one clock.
        if (++passes == 1500) requestInterrupt(SIGNAL_TERM);
    };
    runFlag = 1;  // the dialog's flag is not the terminal's
    // Without --cycles the stop is what ends this run, and the time limit guards against a hang.
    // The exit code is 128 plus 15, the number of SIGTERM.
    withinSeconds(60, [&] { EXPECT_EQ(run({"--threads", "4", "--size", "1"}), 143); });
    EXPECT_EQ(runFlag.load(), 1);
    runFlag = 0;
    EXPECT_LE(afterStop.load(), 4) << "each thread ends at most the pass it was in";
    // The first cycle, the summary and the line about the threads: the second cycle was cut short,
    // so it gets no line and the summary counts 1 cycle.
    ASSERT_EQ(output.outLines.size(), 3u);
    EXPECT_NE(output.outLines[0].find("measuring loop:1"), std::string::npos);
    EXPECT_EQ(output.outLines[1].rfind("Summary: Fill Memory on 1 Mega Byte, 1 cycle: ", 0), 0u);
    expectEverythingBack(team);
}

TEST_F(TeamRun, AllMeasuresEverySelectionWithTheTeam) {
    EXPECT_EQ(run({"--all", "--threads", "2", "--cycles", "1"}), 0);
    EXPECT_EQ(machine.passes, 0);
    int teamLines = 0;
    for (const std::string& line : output.outLines)
        if (endsWith(line, "[2 threads, words]")) ++teamLines;
    EXPECT_EQ(teamLines, 3 * SIZE_COUNT);  // Mem Copy is Copy Memory's kernel
    ASSERT_FALSE(output.outLines.empty());
    EXPECT_EQ(output.outLines.back().rfind("Mem Copy runs the same kernel", 0), 0u);
    expectEverythingBack(team);
}

TEST_F(TeamRun, TheDialogsSelectionStillRunsTheDialogsWorker) {
    // These options spell out the dialog's own values. The choice of worker goes by the values and
    // not by an option being present, so the team stays idle.
    EXPECT_EQ(run({"--threads", "1", "--kernel", "words", "--size", "100M", "--cycles", "1"}), 0);
    EXPECT_GT(machine.passes, 0);
    EXPECT_EQ(team.counting.counts().obtains, 0);
    ASSERT_EQ(output.outLines.size(), 2u);
    EXPECT_EQ(output.outLines[0].rfind("Fill Memory : 10.00 GB / sec. (", 0), 0u);
    EXPECT_TRUE(endsWith(output.outLines[0], ")  / measuring loop:1")) << "no suffix";
}

}  // namespace

namespace {

// A team machine on which the thread bound to one CPU sees its clock jump
// by seconds at its first pass: it ends far behind the others, with the
// bytes of one pass.
class StragglerMachine : public FakeTeamMachine {
public:
    explicit StragglerMachine(int slowCpu) : slow(slowCpu) {}

    std::uint64_t nowNs() override {
        const std::uint64_t shared = FakeTeamMachine::nowNs();
        std::lock_guard<std::mutex> lock(late);
        // operator[] inserts 0 for a thread seen for the first time, so the others read the shared
        // clock unchanged. As that insertion alters the map, even this read needs the lock.
        return shared + behind[std::this_thread::get_id()];
    }
    void runPass(const TestRow& test, const PassKernel& kernel, void* const* buffers,
                 std::size_t bytes) override {
        FakeTeamMachine::runPass(test, kernel, buffers, bytes);
        // A copy of the map, so self stays valid while other threads are still being bound. A
        // thread that is not in it gets no delay.
        const std::map<std::thread::id, int> cpus = boundCpus();
        const auto self = cpus.find(std::this_thread::get_id());
        std::lock_guard<std::mutex> lock(late);
        // The jump of 5 s is well past the 1 s deadline, so the straggler finds its time over
        // after a single pass.
        if (self != cpus.end() && self->second == slow) behind[self->first] += 5000000000ull;
    }

private:
    int slow;
    std::mutex late;
    std::map<std::thread::id, std::uint64_t> behind;
};

TEST(TeamSpreadRun, AStragglerIsNamedAndTheTotalBelowTheFastestExplained) {
    clearInterrupt();
    SteadyMachine machine;
    CapturedOutput output;
    StragglerMachine team(3);
    ToolContext context{machine, output, "quillory", fixedFacts(), false};
    context.teamMachine = &team;
    context.topology = fourCpus();
    context.features = FEATURE_SSE2;
    context.addressFit = [](int threads, int, std::uint64_t bytes) {
        return AddressFit{true, bytes, threads};
    };
    EXPECT_EQ(consoleMain({"--threads", "4", "--size", "1M", "--cycles", "1"}, context), 0);
    std::vector<std::string> notes;
    for (const std::string& line : output.errLines)
        if (line.rfind("Note: thread ", 0) == 0 || line.rfind("Note: all ", 0) == 0)
            notes.push_back(line);
    ASSERT_EQ(notes.size(), 2u) << ::testing::PrintToString(output.errLines);
    // One thread a CPU, the cores' first hardware threads first: CPU 3 is the fourth.
    EXPECT_EQ(notes[0].rfind("Note: thread 4 of 4 (CPU 3) was the slowest, ", 0), 0u) << notes[0];
    EXPECT_NE(notes[0].find("; 4 threads on 2 cores: some share a core."), std::string::npos)
        << notes[0];
    EXPECT_EQ(notes[1].rfind("Note: all 4 threads together made ", 0), 0u) << notes[1];
    // The first to end does so by the 1 s deadline (earlier when the
    // others' passes moved the shared clock before it began), the straggler
    // 5 s after the start.
    std::smatch lag;
    ASSERT_TRUE(
        std::regex_search(notes[1], lag, std::regex(" \\(here ([0-9.]+) ms after the first's\\)")))
        << notes[1];
    // 5000 ms less at most 1000 leaves at least 4000, and a first thread that ended at once would
    // give 5000. The 10 ms either way allow for passes moving the shared clock.
    EXPECT_GE(std::stod(lag[1].str()), 3990);
    EXPECT_LE(std::stod(lag[1].str()), 5010);
}

}  // namespace
