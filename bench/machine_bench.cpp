// Quillory's kernels and team runner beside the benchmark's own reference
// loops, in one run, interleaved A B A B so that a neighbour's burst on a
// shared machine hits every contender alike. GB/s = 10^9 bytes written a
// second; each figure is the median of the rounds.
//   machine_bench [--sizes 1,10,100,1000] [--team-mib 100] [--rounds 3] [--cycle-ms 250]
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/number_list.h"
#include "bench/reference_harness.h"
#include "engine/buffer_size.h"
#include "engine/kernel_choice.h"
#include "engine/platform/cache_info.h"
#include "engine/team_placement.h"

namespace {

// main reads the options, places the threads and calls compare for each size and test, first on
// one CPU and then, unless switched off, on all. compare sets up a Team and a ReferenceTeam over
// the same CPUs and buffer size and lets chooseKernel pick. It then wraps kernels and reference
// loops alike as a Contender whose closure returns bytes per second, so that one loop can measure
// them in turn. The report reduces each one's rates to a median and compares the pick with the
// best of either side.
struct Options {
    std::vector<int> sizes = {1, 10, 100, 1000};
    int teamMib = 100;  // each thread's buffers in the all-threads runs; 0: none
    int rounds = 3;
    int cycleMs = 250;
};

// The closure in rate refers to the teams and options of one compare call, so a contender must not
// leave that call. rates gains one entry per round.
struct Contender {
    std::string name;
    bool reference;
    std::function<double()> rate;
    std::vector<double> rates = {};
};

// Sorts its own copy; for an even count the upper middle value is returned, and an empty list
// gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Measures one test at one size on one team of CPUs and prints a block.
void compare(const Options& opt, const std::vector<int>& cpus, std::size_t bytes,
             const TestRow& test, bool everyKernel, std::uint64_t cacheBytes) {
    std::atomic<bool> stop{false};
    Team team(systemTeamMachine(), stop);
    ReferenceTeam refs(cpus, bytes);
    // Both teams exist at once, so the machine must hold the buffers of both. If either is not
    // ready, only this block is skipped.
    if (team.start(TeamPlan{bytes, test.buffers, cpus}) != TeamStart::Ready || !refs.ready()) {
        std::printf("  %s: no memory for %zu threads\n", sizeText(bytes).c_str(), cpus.size());
        return;
    }
    const CpuFeatures features = machineFeatures();
    // Chosen once, before the rounds. A null result marks no contender, and the report then shows
    // "-" with a rate of 0.
    const PassKernel* chosen = chooseKernel(team, test, bytes, cacheBytes, features);
    TeamCycleRule rule;
    rule.cycleNs = static_cast<std::uint64_t>(opt.cycleMs) * 1000000;
    rule.passBudget = passBudgetForBytes(bytes);

    std::vector<Contender> contenders;
    for (const PassKernel* k : offeredKernels(features)) {
        const std::string name = k->name;
        // Without everyKernel only the pick, "words" and "stream" remain; if the pick is "words",
        // that leaves two at most.
        if (!everyKernel && k != chosen && name != "words" && name != "stream") continue;
        // The star marks the pick, and the report finds it again by that last character. The
        // kernel pointer and the rule are copied into the closure, since the loop variable is gone
        // by the time it runs.
        contenders.push_back({name + (k == chosen ? "*" : ""), false, [&team, k, &test, rule] {
                                  TeamCycle cycle;
                                  return team.runCycle(test, *k, rule, cycle)
                                             ? teamBytesPerSecond(cycle)
                                             : 0.0;
                              }});
    }
    const bool copy = test.reads > 0;
    // Each loop is copied into its closure for the same reason. The reference side takes its cycle
    // in seconds: 250 ms becomes 0.25.
    for (const ReferenceLoop& loop : referenceLoops(features))
        contenders.push_back({loop.name, true, [&refs, loop, copy, &opt] {
                                  return refs.rate(loop, copy, opt.cycleMs / 1000.0);
                              }});
    // Rounds are the outer loop, so each contender runs once before any runs again.
    for (int r = 0; r < opt.rounds; ++r)
        for (Contender& c : contenders) c.rates.push_back(c.rate());

    double autoRate = 0, bestRef = 0, bestOurs = 0;
    std::printf("  %-5s %-4s", sizeText(bytes).c_str(), copy ? "copy" : "fill");
    for (const Contender& c : contenders) {
        const double gbs = median(c.rates) / 1e9;
        std::printf(" %s %.1f", c.name.c_str(), gbs);
        if (c.reference) bestRef = std::max(bestRef, gbs);
        if (!c.reference) bestOurs = std::max(bestOurs, gbs);
        if (!c.name.empty() && c.name.back() == '*') autoRate = gbs;
    }
    // A ratio above 1 means the pick beat the best reference loop: 22 against 20 gives 1.10. With
    // no positive rate to divide by, 0 is printed.
    std::printf("\n        auto=%s %.2f GB/s  auto/best-ref %.2f  auto/best-ours %.2f\n",
                chosen ? chosen->name : "-", autoRate, bestRef > 0 ? autoRate / bestRef : 0.0,
                bestOurs > 0 ? autoRate / bestOurs : 0.0);
    std::fflush(stdout);
}

const char* const USAGE =
    "Usage: machine_bench [--sizes 1,10,100,1000] [--team-mib 100] [--rounds 3] [--cycle-ms 250]\n"
    "Every kernel, auto's choice and the reference loops, interleaved, at each size in MiB\n"
    "for one thread, then the chosen, words and stream kernels for all threads with\n"
    "--team-mib MiB each (0: none). GB/s = 10^9 bytes written a second.\n";

// Reads the options into `opt`; false after saying on standard error what
// is wrong with them.
bool readOptions(int argc, char** argv, Options& opt) {
    // Options come strictly in pairs of name and value, hence the step of two.
    for (int i = 1; i < argc; i += 2) {
        const char* name = argv[i];
        const bool known = !std::strcmp(name, "--sizes") || !std::strcmp(name, "--team-mib") ||
                           !std::strcmp(name, "--rounds") || !std::strcmp(name, "--cycle-ms");
        // Checked before argv[i + 1] is read; known then decides which of the two messages fits.
        if (!known || i + 1 >= argc) {
            std::fprintf(stderr, "machine_bench: %s '%s'; --help shows the options\n",
                         known ? "no value after" : "unknown option", name);
            return false;
        }
        const char* value = argv[i + 1];
        if (!std::strcmp(name, "--sizes")) opt.sizes = numberList(value);
        // Text that is not a number becomes 0, which, like a negative value, switches the
        // all-threads runs off.
        if (!std::strcmp(name, "--team-mib")) opt.teamMib = std::atoi(value);
        if (!std::strcmp(name, "--rounds")) opt.rounds = std::max(1, std::atoi(value));
        if (!std::strcmp(name, "--cycle-ms")) opt.cycleMs = std::max(10, std::atoi(value));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Looked for in a pass of its own, so that help is shown wherever it stands, even where the
    // pairing check would reject it.
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help")) {
            std::fputs(USAGE, stdout);
            return 0;
        }
    Options opt;
    // Wrong options end with 2, an unreadable topology with 1, so a script can tell them apart.
    if (!readOptions(argc, argv, opt)) return 2;
    Topology topology;
    if (!readTopology(topology)) {
        std::printf("no topology\n");
        return 1;
    }
    const std::uint64_t cacheBytes = lastLevelCache(systemCaches()).bytes;
    // The heading prints one[0], so the placement has to hold at least one CPU.
    const std::vector<int> one = placeTeam(topology, 1);
    std::printf(
        "GB/s = 10^9 bytes written per second, median of %d interleaved rounds; "
        "* = auto's choice\none thread on cpu %d:\n",
        opt.rounds, one[0]);
    for (int mib : opt.sizes)
        for (const char* test : {"fill", "copy"})
            compare(opt, one, static_cast<std::size_t>(mib) * MIB, *findTest(test), true,
                    cacheBytes);
    // The size is per thread and per buffer and no cap applies: 8 threads at 100 MiB with two
    // buffers each take 1600 MiB for the kernels' team alone.
    if (opt.teamMib > 0) {
        const std::vector<int> all = placeTeam(topology, allThreadsCount(topology));
        std::printf("all %zu threads, %d MiB each:\n", all.size(), opt.teamMib);
        for (const char* test : {"fill", "copy"})
            compare(opt, all, static_cast<std::size_t>(opt.teamMib) * MIB, *findTest(test), false,
                    cacheBytes);
    }
    return 0;
}
