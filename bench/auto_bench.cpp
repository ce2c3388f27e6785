// auto's pick against every kernel, on one thread and on all, at each size:
// each round runs auto's choice as the terminal tool does (timed), the
// earlier choice (every kernel, three rounds of 50 ms, 150 ms for a team,
// on the team's figure) beside it, then one timed cycle of every kernel,
// rounds interleaved so that a neighbour's burst hits every contender
// alike. GB/s = 10^9 bytes written a second, the team's figure as the timed
// cycles read it; each kernel's figure is the median of its rounds. "worst"
// is the lowest, over the rounds, of the pick's cycle against the best
// kernel's of the same round.
//   auto_bench [--sizes 1,10,100,1000] [--rounds 3] [--cycle-ms 250]
//              [--team-cap-mib 6144] [--threads one,all]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/number_list.h"
#include "engine/buffer_size.h"
#include "engine/kernel_choice.h"
#include "engine/platform/cache_info.h"
#include "engine/team_placement.h"

namespace {

// main turns the options into one CPU list per thread mode and calls compare for each list, size
// and test. In compare a single Team serves chooseKernel, earlierChoice and the timed cycles
// alike, so its start must succeed before any of them and finish comes after the last round.
// earlierChoice reaches the team through EarlierTrial, which turns a kernel into one rate for
// chooseFastest. Rates stay in bytes per second until the report divides them by 1e9.
struct Options {
    std::vector<int> sizes = {1, 10, 100, 1000};
    int rounds = 3;
    int cycleMs = 250;
    // All threads' buffers together at most this, each thread's cut to fit.
    std::uint64_t teamCapMib = 6144;
    bool one = true;
    bool all = true;
};

// Takes a copy, so sorting leaves the caller's round order alone. An even count yields the upper
// of the two middle values: 1, 2, 3, 4 gives 3.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The choice as it was: every offered kernel, three rounds, the median of
// the team's figure in cycles of 50 ms, 150 ms for a team.
class EarlierTrial : public KernelTrial {
public:
    EarlierTrial(Team& team, const TestRow& test, std::size_t bytes, std::uint64_t cacheBytes)
        : members(team), row(test) {
        rule.cycleNs = team.size() > 1 ? 150000000 : 50000000;
        // The trial buffer is cut to the larger of 64 MiB and twice the cache: a cache of 8 MiB
        // gives 64 MiB, one of 48 MiB gives 96 MiB. A smaller test size is kept as it is.
        const std::uint64_t enough = std::max<std::uint64_t>(64 * MIB, 2 * cacheBytes);
        rule.bytes = bytes < enough ? bytes : static_cast<std::size_t>(enough);
        // Must follow the cut above, because the budget is worked out from the bytes a trial pass
        // really covers.
        rule.passBudget = passBudgetForBytes(rule.bytes);
    }
    // A cycle that fails counts as rate 0, so it ranks below any kernel that was measured.
    double rate(const PassKernel& kernel) override {
        TeamCycle cycle;
        return members.runCycle(row, kernel, rule, cycle) ? teamBytesPerSecond(cycle) : 0.0;
    }

private:
    // Both are references, so the trial must not outlive the team or the test row; earlierChoice
    // keeps it on its stack for one choice.
    Team& members;
    const TestRow& row;
    TeamCycleRule rule;
};

const PassKernel* earlierChoice(Team& team, const TestRow& test, std::size_t bytes,
                                std::uint64_t cacheBytes, CpuFeatures features) {
    EarlierTrial trial(team, test, bytes, cacheBytes);
    TrialRule rule;
    // Equal minimum and maximum fix the number of rounds at three.
    rule.minRounds = rule.maxRounds = 3;
    rule.tie = 1.0;
    rule.drop = 0.0;
    return chooseFastest(offeredKernels(features), trial, rule);
}

// Reads only the first number, the one-minute average. Where the file is absent or unreadable the
// result stays -1, which the report prints as it is.
double loadAverage() {
    double load = -1;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = -1;
        std::fclose(f);
    }
    return load;
}

// Counts picks by name, in name order: words, stream, words becomes "streamx1,wordsx2". A null
// pick is counted under "-".
std::string tally(const std::vector<const PassKernel*>& picks) {
    std::map<std::string, int> count;
    for (const PassKernel* k : picks) ++count[k ? k->name : "-"];
    std::string text;
    for (const auto& [name, n] : count)
        text += (text.empty() ? "" : ",") + name + "x" + std::to_string(n);
    return text;
}

void compare(const Options& opt, const std::vector<int>& cpus, std::size_t bytes,
             const TestRow& test, std::uint64_t cacheBytes) {
    const CpuFeatures features = machineFeatures();
    const std::vector<const PassKernel*> kernels = offeredKernels(features);
    // Declared before the team so that it outlives it. Nothing here sets it.
    std::atomic<bool> stop{false};
    Team team(systemTeamMachine(), stop);
    const double loadBefore = loadAverage();
    const auto obtainStart = std::chrono::steady_clock::now();
    // A failed start gives up this size and test only; main goes on with the next.
    if (team.start(TeamPlan{bytes, test.buffers, cpus}) != TeamStart::Ready) {
        std::printf("  %s %s: no memory for %zu threads\n", sizeText(bytes).c_str(), test.name,
                    cpus.size());
        return;
    }
    const double obtainSeconds = secondsSince(obtainStart);
    TeamCycleRule rule;
    // Widened before the multiplication: as an int, 3000 ms times 1000000 would overflow.
    rule.cycleNs = static_cast<std::uint64_t>(opt.cycleMs) * 1000000;
    // The timed cycles run over the full size, whereas the earlier trial may use a shorter buffer.
    rule.passBudget = passBudgetForBytes(bytes);

    // Keyed by the kernel's address, so a pick finds its figures only as the same object that
    // offeredKernels lists.
    std::map<const PassKernel*, std::vector<double>> rates;
    std::vector<const PassKernel*> picks, earlierPicks;
    std::vector<double> trialSeconds, earlierSeconds, worst, earlierWorst;
    for (int r = 0; r < opt.rounds; ++r) {
        auto start = std::chrono::steady_clock::now();
        picks.push_back(chooseKernel(team, test, bytes, cacheBytes, features));
        trialSeconds.push_back(secondsSince(start));
        start = std::chrono::steady_clock::now();
        earlierPicks.push_back(earlierChoice(team, test, bytes, cacheBytes, features));
        earlierSeconds.push_back(secondsSince(start));
        std::map<const PassKernel*, double> round;
        double best = 0;
        for (const PassKernel* k : kernels) {
            TeamCycle cycle;
            const double rate =
                team.runCycle(test, *k, rule, cycle) ? teamBytesPerSecond(cycle) : 0;
            round[k] = rate;
            rates[k].push_back(rate);
            best = std::max(best, rate);
        }
        // The pick's share of this round's best: 18 against 20 gives 0.9. A null pick has no entry
        // in the map, so the lookup adds one holding 0 and the share is 0.
        worst.push_back(best > 0 ? round[picks.back()] / best : 0);
        earlierWorst.push_back(best > 0 ? round[earlierPicks.back()] / best : 0);
    }
    team.finish();

    std::printf("  %-5s %-4s", sizeText(bytes).c_str(), test.name);
    const PassKernel* bestKernel = nullptr;
    for (const PassKernel* k : kernels) {
        const double gbs = median(rates[k]) / 1e9;
        std::printf(" %s %.1f", k->name, gbs);
        // The strict comparison keeps the kernel listed first when two medians are equal.
        if (!bestKernel || gbs > median(rates[bestKernel]) / 1e9) bestKernel = k;
    }
    const double bestGbs = median(rates[bestKernel]) / 1e9;
    // The printed name and share belong to the last round's pick, with its median over all rounds;
    // the tally beside it shows whether other rounds picked differently.
    const PassKernel* pick = picks.back();
    const PassKernel* earlier = earlierPicks.back();
    std::printf(
        "\n        best %s %.1f | auto %s (%s) %.2f of best, worst %.2f, trial %.2f s | "
        "earlier %s (%s) %.2f of best, worst %.2f, trial %.2f s | obtain %.2f s, load %.1f-%.1f\n",
        bestKernel->name, bestGbs, pick ? pick->name : "-", tally(picks).c_str(),
        pick && bestGbs > 0 ? median(rates[pick]) / 1e9 / bestGbs : 0.0,
        *std::min_element(worst.begin(), worst.end()), median(trialSeconds),
        earlier ? earlier->name : "-", tally(earlierPicks).c_str(),
        earlier && bestGbs > 0 ? median(rates[earlier]) / 1e9 / bestGbs : 0.0,
        *std::min_element(earlierWorst.begin(), earlierWorst.end()), median(earlierSeconds),
        obtainSeconds, loadBefore, loadAverage());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help")) {
            std::printf(
                "usage: auto_bench [--sizes 1,10,100,1000] [--rounds 3] [--cycle-ms 250]\n"
                "                  [--team-cap-mib 6144] [--threads one|all|one,all]\n");
            return 0;
        }
        // A last option without a value ends the parsing. Otherwise the next line consumes the
        // value, which is why the name is then found at i - 1.
        if (i + 1 >= argc) break;
        const char* value = argv[++i];
        if (!std::strcmp(argv[i - 1], "--sizes")) opt.sizes = numberList(value);
        // At least one round, even for text that atoi reads as 0, because compare dereferences the
        // minimum of lists that get one entry per round.
        if (!std::strcmp(argv[i - 1], "--rounds")) opt.rounds = std::max(1, std::atoi(value));
        if (!std::strcmp(argv[i - 1], "--cycle-ms")) opt.cycleMs = std::max(10, std::atoi(value));
        if (!std::strcmp(argv[i - 1], "--team-cap-mib"))
            opt.teamCapMib = static_cast<std::uint64_t>(std::max(1, std::atoi(value)));
        // Searches for the words anywhere in the value: "one,all" turns both on, "all" alone turns
        // the single thread off.
        if (!std::strcmp(argv[i - 1], "--threads")) {
            opt.one = std::strstr(value, "one") != nullptr;
            opt.all = std::strstr(value, "all") != nullptr;
        }
    }
    Topology topology;
    if (!readTopology(topology)) {
        std::printf("no topology\n");
        return 1;
    }
    const std::uint64_t cacheBytes = lastLevelCache(systemCaches()).bytes;
    std::printf(
        "GB/s = 10^9 bytes written per second, median of %d interleaved rounds of %d ms; "
        "last-level cache %s\n",
        opt.rounds, opt.cycleMs, sizeText(cacheBytes).c_str());
    std::vector<std::vector<int>> teams;
    if (opt.one) teams.push_back(placeTeam(topology, 1));
    if (opt.all) teams.push_back(placeTeam(topology, allThreadsCount(topology)));
    for (const std::vector<int>& cpus : teams) {
        std::printf("%zu thread(s):\n", cpus.size());
        for (int mib : opt.sizes)
            for (const char* name : {"fill", "copy"}) {
                const TestRow& test = *findTest(name);
                // The cap is shared by every buffer of every thread: 6144 MiB over 8 threads with
                // two buffers each leaves 384 MiB, so a requested 1000 MiB runs, and is printed,
                // as 384.
                const std::uint64_t cap = opt.teamCapMib * MIB / (cpus.size() * test.buffers);
                std::uint64_t bytes = std::min<std::uint64_t>(std::uint64_t(mib) * MIB, cap);
                // The division can leave a partial page; round down to whole pages, which also
                // stays within the cap.
                bytes -= bytes % PAGE_BYTES;
                compare(opt, cpus, static_cast<std::size_t>(bytes), test, cacheBytes);
            }
    }
    return 0;
}
