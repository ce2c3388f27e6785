// What the command line asks for, read once and resolved against the
// machine: the tests, the size or the sweep's range, each thread count as
// the CPUs its threads run on, the kernel, the cycles, the output and its
// files. Every part of the tool takes what it does from here.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "engine/cpu_features.h"
#include "engine/kernel_family.h"
#include "engine/platform/cache_info.h"
#include "engine/platform/pages.h"
#include "engine/platform/topology.h"
#include "engine/test_table.h"

enum class OutputFormat { Text, Json, Csv };

// Stream: STREAM's four functions and its table; Mixes: one table of the
// traffic mixes. Both on all threads, beyond the caches. LoadedLatency: a
// chase beside threads loading memory, step by step. Matrix: latency and
// read bandwidth from each memory node's CPUs to each node's memory.
enum class PlanAction {
    Measure,
    MeasureAll,
    Sweep,
    Latency,
    Stream,
    Mixes,
    LoadedLatency,
    Matrix,
    List,
    Help,
    Version
};

enum class PinChoice { Default, Cores, None };

constexpr int ALL_DEFAULT_CYCLES = 3;
constexpr int MAX_CYCLES = INT_MAX;
constexpr int TABLE_DEFAULT_CYCLES = 5;  // --stream and --mixes: the best and the spread of five
constexpr int MAX_THREADS = 4096;
constexpr std::uint64_t SWEEP_DEFAULT_FROM = std::uint64_t{4} << 10;
constexpr std::uint64_t SWEEP_DEFAULT_TO = std::uint64_t{1} << 30;
constexpr std::uint64_t LATENCY_DEFAULT_BYTES = std::uint64_t{100} << 20;

// Exit codes of the tool besides 0. When several apply, the first of write
// failure, check failure, signal and missing memory is the one given.
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_NO_MEMORY = 3;
constexpr int EXIT_WRITE_FAILED = 4;
constexpr int EXIT_CHECK_FAILED = 5;
constexpr int EXIT_SIGNAL_BASE = 128;  // plus the number of the signal that stopped the run
constexpr int EXIT_INTERRUPTED = EXIT_SIGNAL_BASE + 2;  // Ctrl+C

// One thread count of the plan: where each of its threads runs.
struct PlannedTeam {
    std::vector<int> cpus;  // one entry a thread: its CPU, or -1 to leave it unbound
    int size() const { return static_cast<int>(cpus.size()); }
};

struct RunPlan {
    PlanAction action = PlanAction::Measure;
    std::vector<const TestRow*> tests{&catalogueTest(DEFAULT_TEST_INDEX)};
    // Each thread's buffers: the catalogue's size, or any other (sizeIndex -1).
    int sizeIndex = DEFAULT_SIZE_INDEX;
    std::uint64_t bytes = bufferBytesFor(SIZE_CHOICES[DEFAULT_SIZE_INDEX].megabytes);
    std::uint64_t sweepFrom = SWEEP_DEFAULT_FROM;  // each thread's buffers too
    std::uint64_t sweepTo = SWEEP_DEFAULT_TO;
    std::vector<PlannedTeam> teams{PlannedTeam{{-1}}};  // one for each count asked for
    bool pinned = false;
    std::string kernelName = "words";    // as asked for; "auto" is chosen by a trial
    const PassKernel* kernel = nullptr;  // nullptr: auto
    int cycles = 0;                      // 0: until stopped (a run), or the mode's own count
    OutputFormat format = OutputFormat::Text;
    std::string plotPath;            // empty: no chart
    std::vector<CacheLevel> caches;  // given by --caches for the system's; empty: none given
    // The pages of every buffer and the chase; more than one only in a
    // sweep, which measures each series on each in turn.
    std::vector<PageChoice> pages{PageChoice::System};
    // --matrix: the read threads on each node, 0 for all of its CPUs.
    int nodeThreads = 0;

    const TestRow& test() const { return *tests.front(); }
    const PlannedTeam& team() const { return teams.front(); }
    // Exactly what the dialog measures (for --all, each of its selections):
    // its own worker loop runs it.
    bool isDialogs() const;
};

struct PlanParse {
    bool ok = false;
    RunPlan plan;
    std::string error;  // one line naming the offending option and why
};

// What a plan is resolved against: the CPUs threads may be placed on and
// the kernels the processor can run.
struct MachineView {
    Topology topology;
    CpuFeatures features = FEATURE_NONE;
};

// Arguments without the program name. Options take their value as the next
// argument or after '='; a later option of the same kind overrides an
// earlier. -h is --help, which wins over everything else on the line, -V is
// --version, and "--" ends the options.
PlanParse parsePlan(const std::vector<std::string>& args, const MachineView& machine);

// A test by what --test takes: its name, its label in any case, or for the
// dialog's tests the index of the list. nullptr for none.
const TestRow* testFromText(const std::string& text);

// The CPUs of `count` threads: a CPU each when pinned and the system says
// what its CPUs are, else unbound.
PlannedTeam planTeam(int count, bool pinned, const Topology& topology);
