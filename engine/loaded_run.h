// Latency under load: one thread chases pointers on a CPU of its own while
// a team of load threads works through the chosen test with an injection
// delay after each cache line. First the chase alone and the load alone
// give the figures the steps are judged by; then every step runs the load
// for as long as the chase timed inside it takes. The caller's stop token ends
// the run within the step it comes in; every buffer goes back.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/delayed_load.h"
#include "engine/cpu_features.h"
#include "engine/injection_delay.h"
#include "engine/statistics.h"
#include "engine/team_machine.h"
#include "engine/team_runner.h"

// The pointer chase of a loaded run, used from the chasing thread only.
class Chaser {
public:
    virtual ~Chaser() = default;
    // Its buffer, obtained and linked on the calling thread; false when the
    // memory cannot be had.
    virtual bool prepare(TeamMachine& machine, std::size_t bytes) = 0;
    // Chases for `settleNs`, then times `rounds` rounds of `roundNs`: the
    // nanoseconds per load of each. False when the stop token ended it.
    virtual bool measure(std::uint64_t settleNs, std::uint64_t roundNs, int rounds,
                         const std::atomic<bool>& stop, Spread& ns) = 0;
    virtual void release(TeamMachine& machine) = 0;
};

// The chase through real memory on the machine's clock.
class MemoryChaser : public Chaser {
public:
    bool prepare(TeamMachine& machine, std::size_t bytes) override;
    bool measure(std::uint64_t settleNs, std::uint64_t roundNs, int rounds,
                 const std::atomic<bool>& stop, Spread& ns) override;
    void release(TeamMachine& machine) override;

private:
    TeamMachine* owner = nullptr;
    void* buffer = nullptr;
    std::size_t bufferBytes = 0;
    const void* at = nullptr;
};

struct LoadedPlan {
    const TestRow* mix = nullptr;
    // nullptr: the fastest for the mix at loadBytes, by the usual trial on
    // the load threads once they hold their buffers (see kernel_choice.h).
    const PassKernel* kernel = nullptr;
    std::uint64_t cacheBytes = 0;  // the last-level cache, for the trial
    CpuFeatures features = FEATURE_NONE;
    std::vector<int> loadCpus;  // one a load thread; -1 unbound
    int chaseCpu = -1;          // not one of loadCpus; -1 unbound
    std::size_t chaseBytes = 0;
    std::size_t loadBytes = 0;  // of each of a load thread's buffers
    // Empty: placed by the load's peak once it is measured (delaysForPeak),
    // turned into pauses at pauseNs each.
    std::vector<InjectionStep> steps;
    double pauseNs = 0;
    std::uint64_t settleNs = 50000000;  // the load's start, before the chase is timed
    std::uint64_t roundNs = 100000000;
    int rounds = 3;
};

// What the steps are judged by: the chase with no load, the load at no
// delay with no chase. Bytes are those read and written.
struct LoadedBaseline {
    Spread idleNs;
    double peakBytesPerSecond = 0;
    const PassKernel* kernel = nullptr;  // the load's, as asked or chosen
    bool chosenByTrial = false;
};

struct LoadedStep {
    InjectionStep delay;
    Spread latencyNs;
    double loadBytesPerSecond = 0;  // read and written, by all load threads
};

enum class LoadedOutcome { Done, Stopped, NoMemory, NoCpu, NoThread, NoThreadMemory };

class LoadedRun {
public:
    LoadedRun(TeamMachine& machine, PauseClock& pauses, Chaser& chaser,
              const std::atomic<bool>& stop);

    // `baseline` once the chase and the load have been measured alone,
    // `step` after each step; either returning false ends the run as a stop does.
    LoadedOutcome run(const LoadedPlan& plan,
                      const std::function<bool(const LoadedBaseline&)>& baseline,
                      const std::function<bool(const LoadedStep&)>& step);

private:
    TeamMachine& machine;
    DelayedLoadMachine load;
    Chaser& chaser;
    const std::atomic<bool>& stopToken;
};

// The bytes a second the load read and wrote, from the bytes the team
// counted over `ns`.
double trafficBytesPerSecond(const TestRow& mix, std::uint64_t countedBytes, std::uint64_t ns);

// What one line (a line of each of the mix's buffers) takes each of
// `threads` load threads when together they move `bytesPerSecond`, read
// and written; 0 when nothing moved.
double lineNsAtRate(const TestRow& mix, int threads, double bytesPerSecond);
