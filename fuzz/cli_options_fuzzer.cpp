// The terminal tool's argument parser on arbitrary command lines: the data
// split at NUL bytes into arguments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/cli/run_plan.h"
#include "fuzz/fuzz_check.h"

namespace {

MachineView twoCpus() {
    MachineView view;
    for (int id = 0; id < 2; ++id) view.topology.cpus.push_back({id, id, 0, 0, 0});
    view.features = FEATURE_SSE2;
    return view;
}

// A short command line spelled out from a plan of one run.
std::vector<std::string> spelledOut(const RunPlan& p) {
    static const char* const formats[] = {"text", "json", "csv"};
    std::vector<std::string> args = {"--test",   p.test().name,
                                     "--size",   std::to_string(p.bytes / 4096 * 4) + "K",
                                     "--format", formats[static_cast<int>(p.format)],
                                     "--kernel", p.kernelName};
    if (p.cycles > 0) args.insert(args.end(), {"--cycles", std::to_string(p.cycles)});
    return args;
}

bool samePlan(const RunPlan& a, const RunPlan& b) {
    return a.action == b.action && a.tests == b.tests && a.bytes == b.bytes &&
           a.sizeIndex == b.sizeIndex && a.cycles == b.cycles && a.format == b.format &&
           a.kernel == b.kernel;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    if (size == 0) args.clear();

    static const MachineView machine = twoCpus();
    const PlanParse r = parsePlan(args, machine);
    if (!r.ok) {
        FUZZ_CHECK(!r.error.empty());
        // An argument is repeated escaped: no byte a terminal would act on.
        for (const char c : r.error) FUZZ_CHECK(c >= 0x20 && c < 0x7F);
        return 0;
    }
    const RunPlan& p = r.plan;
    FUZZ_CHECK(r.error.empty());
    FUZZ_CHECK(!p.tests.empty() && !p.teams.empty());
    for (const PlannedTeam& team : p.teams)
        FUZZ_CHECK(team.size() >= 1 && team.size() <= MAX_THREADS);
    FUZZ_CHECK(p.sizeIndex >= -1 && p.sizeIndex < SIZE_COUNT);
    // Whole pages, or for the tables and the matrix without --size none
    // yet: they choose theirs from the machine's caches when they run.
    const bool table = p.action == PlanAction::Stream || p.action == PlanAction::Mixes ||
                       p.action == PlanAction::Matrix;
    FUZZ_CHECK((p.bytes >= 4096 && p.bytes % 4096 == 0) || (table && p.bytes == 0));
    FUZZ_CHECK(p.cycles >= 0);
    FUZZ_CHECK(p.kernel != nullptr || p.kernelName == "auto");
    if (p.action == PlanAction::MeasureAll) FUZZ_CHECK(p.cycles >= 1);
    FUZZ_CHECK(p.nodeThreads >= 0 && p.nodeThreads <= MAX_THREADS);
    if (p.action == PlanAction::Matrix) FUZZ_CHECK(p.cycles >= 1);
    // A run of one test with one team: whatever spelling got there, the plain
    // spelling means the same.
    if (p.action == PlanAction::Measure && p.teams.size() == 1 && p.team().size() == 1) {
        const PlanParse again = parsePlan(spelledOut(p), machine);
        FUZZ_CHECK(again.ok && samePlan(again.plan, p));
    }
    return 0;
}
