// The probe on the real machine: bandwidth through a team of bound threads
// whose buffers are obtained once per series at its largest size, latency
// through a chase on the calling thread.
#pragma once

#include <atomic>
#include <memory>

#include "console/sweep/sweep_latency.h"
#include "console/sweep/sweep_probe.h"
#include "engine/platform/topology.h"
#include "engine/team_runner.h"

class SystemSweepProbe : public SweepProbe {
public:
    // `kernelName` as --kernel takes it, or "auto"; `cacheBytes` the last
    // level's size for the auto trial, 0 when unknown.
    SystemSweepProbe(TeamMachine& machine, const std::atomic<bool>& stop, std::string kernelName,
                     std::uint64_t cacheBytes);

    int allThreads() override;
    ProbeStart start(const SweepSeries& series, std::uint64_t largestBytes) override;
    bool measure(std::uint64_t bytes, double& value) override;
    void finish() override;
    std::string kernel() override;

private:
    std::string kernelName;
    std::uint64_t cacheBytes;
    Topology topology;
    Team team;
    LatencyProbe latency;
    SweepSeries current;
    const PassKernel* passKernel = nullptr;
    bool teamStarted = false;
};
