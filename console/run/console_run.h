// The whole tool behind main(): reads the arguments, measures, prints, and
// gives the exit code. The machine, the output and the machine's facts come
// in from outside so that tests can run it on a fake clock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/cli/run_plan.h"
#include "console/sys/console_output.h"
#include "console/sys/machine_facts.h"
#include "console/sys/noise.h"
#include "engine/address_fit.h"
#include "engine/cpu_features.h"
#include "engine/platform/memory_limit.h"
#include "engine/platform/pages.h"
#include "engine/platform/topology.h"
#include "engine/team_machine.h"
#include "engine/worker_environment.h"

struct ToolContext {
    ToolContext(WorkerEnvironment& machine, ConsoleOutput& sink, std::string program,
                MachineFacts machineFacts, bool check = true)
        : env(machine),
          output(sink),
          programName(std::move(program)),
          facts(std::move(machineFacts)),
          checkResults(check) {}

    WorkerEnvironment& env;
    ConsoleOutput& output;
    std::string programName;
    MachineFacts facts;
    // Whether the machine's blocks are real memory of the size asked for, so
    // that each selection's destination can be checked after its last cycle.
    bool checkResults = true;
    // The team's side of the machine; the system's when not given.
    TeamMachine* teamMachine = nullptr;
    std::optional<Topology> topology;
    std::optional<CpuFeatures> features;
    // The memory the system and the cgroup can still give, which a team's
    // buffers must fit in; none given, only the address space is asked.
    MemoryRoom (*availableMemory)() = nullptr;
    // A clock finer than the tick, in nanoseconds, read beside it so that the
    // dialog's cycles carry their finer figure in the records; none given,
    // the records have the tick's.
    std::uint64_t (*fineClockNs)() = nullptr;
    // What else the machine is doing, for the note on noisy figures; none
    // given, only the cycles' spread is judged.
    LoadSource machineLoad = nullptr;
    // Readies the process for huge pages before a plan that asks for them;
    // none given, they are asked for as they are.
    HugePageAccess (*hugePages)() = nullptr;
    // Whether a team's buffers fit in the address space; this process's when
    // not given.
    std::function<AddressFit(int threads, int buffers, std::uint64_t bytes)> addressFit;
};

// What went wrong in a run besides its output and a stop.
struct RunTrouble {
    bool noMemory = false;  // also: no room in the address space, no CPU, no thread
    bool checkFailed = false;
};

// What the plan is resolved against: the context's topology and features,
// else this machine's.
MachineView machineViewOf(const ToolContext& context);

// args without the program name.
int consoleMain(const std::vector<std::string>& args, ToolContext& context);

// A measuring run of the plan (Measure or MeasureAll).
int runMeasurement(const RunPlan& plan, ToolContext& context);
