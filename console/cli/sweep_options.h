// What a sweep or a latency figure is asked for on the command line. These
// runs read their own arguments: a comma list of tests and of thread counts,
// a size range, a kernel by name and the file of the chart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/cli/cli_options.h"
#include "engine/test_table.h"

// ALL_THREADS (console/machine_options.h) in a thread list: one thread per CPU.
constexpr std::uint64_t SWEEP_DEFAULT_FROM = std::uint64_t{4} << 10;
constexpr std::uint64_t SWEEP_DEFAULT_TO = std::uint64_t{1} << 30;
constexpr std::uint64_t LATENCY_DEFAULT_BYTES = std::uint64_t{100} << 20;

struct SweepOptions {
    bool sweep = false;  // false: one latency figure at `bytes`
    std::uint64_t from = SWEEP_DEFAULT_FROM;
    std::uint64_t to = SWEEP_DEFAULT_TO;
    std::uint64_t bytes = LATENCY_DEFAULT_BYTES;
    std::vector<const TestRow*> tests{findTest("fill")};
    std::vector<int> threads{1};  // counts, ALL_THREADS for "all"
    std::string kernel = "words";
    OutputFormat format = OutputFormat::Text;
    std::string plotPath;  // empty: no chart
};

struct SweepParse {
    bool ok = false;
    SweepOptions options;
    std::string error;  // one line naming the offending flag or value
};

// Whether the arguments ask for a sweep, a latency figure or a chart, which
// this reader takes instead of the ordinary one. Never for a line that asks
// for help.
bool sweepRequested(const std::vector<std::string>& args);

SweepParse parseSweepArguments(const std::vector<std::string>& args);

// Lines of --help about sweeps.
std::vector<std::string> sweepUsageLines();
