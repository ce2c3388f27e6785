// What else the machine was doing while a figure was measured, and the note
// that says so when it was enough to doubt the figure: cycles that differ
// widely, other programs on the CPUs, time the hypervisor took.
#pragma once

#include <cstdint>
#include <string>

// Counters of the CPUs' time as the system keeps them; all zero where it
// does not say.
struct CpuTimes {
    std::uint64_t total = 0;
    std::uint64_t stolen = 0;  // by the hypervisor from a virtual machine
};

struct MachineLoad {
    double loadAverage = -1;  // of the last minute; -1 when unknown
    int cpus = 0;
    double stolenShare = -1;  // of the CPU time since the figure began; -1 when unknown
};

CpuTimes cpuTimes();
// The load average and the CPUs now, the stolen share since `since`.
MachineLoad machineLoad(const CpuTimes& since);

// The thresholds, stated in the note's own words.
constexpr double NOISY_SPREAD = 0.10;  // the cycles' range over their median
constexpr double BUSY_SHARE = 0.25;    // others' load over the CPUs
constexpr double STOLEN_SHARE = 0.02;

// "Note: cycles varied by 38 %; load 12.4 on 15 CPUs; 4 % of CPU time taken
// by the hypervisor: these figures are not this machine's best." Empty for
// a calm run. `spread` is the cycles' range over their median (negative
// when unknown); `ownThreads` the run's own, which the load counts too.
std::string noiseNote(double spread, const MachineLoad& load, int ownThreads);

// What of that came from others: "load 12.4 on 15 CPUs; 4 % of CPU time
// taken by the hypervisor", or "" when nothing else was seen running.
std::string othersSeen(const MachineLoad& load, int ownThreads);

// Where the load comes from: the system's counters (`machineLoad`), or
// nothing, where the machine is a test's and only the spread is judged.
using LoadSource = MachineLoad (*)(const CpuTimes& since);

// A start of a figure: remember the counters, then ask for the note.
class NoiseWatch {
public:
    explicit NoiseWatch(LoadSource from) : source(from), start(from ? cpuTimes() : CpuTimes{}) {}
    std::string note(double spread, int ownThreads) const {
        return noiseNote(spread, load(), ownThreads);
    }
    MachineLoad load() const { return source ? source(start) : MachineLoad{}; }

private:
    LoadSource source;
    CpuTimes start;
};
