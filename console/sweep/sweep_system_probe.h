// The probe on the real machine: bandwidth through a team of threads whose
// buffers are obtained as the sizes grow (a few sizes ahead, so that the
// first points come at once and a stop at any time keeps them), latency
// through a chase on the calling thread. A size whose buffers the system
// has no memory for ends the series there. A point is measured as a run of
// its size would be: on buffers the test has already passed over whole, and
// with the kernel a run's trial at that size would choose.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/kernel_choice.h"
#include "engine/latency_probe.h"
#include "console/sweep/sweep_probe.h"
#include "engine/team_runner.h"

class SystemSweepProbe : public SweepProbe {
public:
    // `kernel` nullptr for auto, chosen as a run chooses at the size of the
    // point that grows the buffers, and again at the first point that lies
    // elsewhere against the last level (`cacheBytes`, 0 when unknown):
    // within it, near its edge, beyond it. `available` tells how much
    // memory the system can still give. `cycles` of each point, 0 for the size's own count.
    SystemSweepProbe(TeamMachine& machine, const std::atomic<bool>& stop, const PassKernel* kernel,
                     std::uint64_t cacheBytes, std::uint64_t (*available)(), int cycles);

    void start(const SweepSeries& series, std::uint64_t largestBytes) override;
    PointOutcome measure(std::uint64_t bytes, Spread& figure) override;
    void finish() override;
    std::string kernel() override;
    std::string pointKernel() override;
    PagesObtained pages() override { return held; }

private:
    // Buffers of at least `bytes` for every thread; false when they cannot be had.
    PointOutcome grow(std::uint64_t bytes);
    // The buffers of one size for the current series: Measured when had.
    PointOutcome obtain(std::uint64_t bytes);
    // Measured when buffers of `bytes` for every thread may be tried: within
    // the memory the system can give and the address space.
    PointOutcome room(std::uint64_t bytes) const;
    // One untimed pass of the test over the whole of every buffer just obtained.
    PointOutcome prepare();
    // The kernel for a point of `bytes`, tried there when auto has to.
    PointOutcome choose(std::uint64_t bytes);
    // Where the team's buffers of `bytes` lie against the last level.
    CachePlace place(std::uint64_t bytes) const;

    TeamMachine& base;
    const std::atomic<bool>& stopToken;
    const PassKernel* asked;
    int pointCycles;
    std::uint64_t cacheBytes;
    std::uint64_t (*availableBytes)();
    // On the machine of the series' pages, made anew when those change.
    TeamMachine* machine;
    std::optional<Team> team;
    std::optional<LatencyProbe> latency;
    PagesObtained held;  // what the buffers held now lie on
    SweepSeries current;
    std::uint64_t largest = 0;
    std::uint64_t capacity = 0;  // of each buffer the team holds now; 0: none
    const PassKernel* passKernel = nullptr;
    std::uint64_t triedBytes = 0;  // the size auto's kernel was tried at; 0: not on this team
    std::vector<std::string> kernelNames;  // every kernel the series ran, in turn
};
