// The load threads' machine in a loaded run: another machine's clock,
// binding and blocks, with passes that wait the injection delay after each
// cache line. A pass with a delay works on a window of lines that moves on
// through the buffers from one pass to the next, so that a pass stays short
// enough for the team's clock while its traffic still reaches main memory.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

#include "engine/injection_delay.h"
#include "engine/team_machine.h"

constexpr std::size_t LOAD_LINE_BYTES = 64;
constexpr std::uint64_t DELAY_SCALE = 1024;

class DelayedLoadMachine : public TeamMachine {
public:
    DelayedLoadMachine(TeamMachine& inner, PauseClock& pauses) : base(inner), clock(pauses) {}

    // Set between cycles, never during one. `iterationsPerLine` may be a
    // fraction: a pause whose cost is above the delay comes after every few
    // lines, so that the average wait is the delay. `bufferBytes`: what each
    // of the load threads' buffers holds, over which the windows move.
    void setDelay(double iterationsPerLine);
    void setBufferBytes(std::size_t bytes) { bufferBytes.store(bytes); }

    std::uint64_t nowNs() override { return base.nowNs(); }
    bool bind(int cpu) override { return base.bind(cpu); }
    void* obtain(std::size_t bytes) override { return base.obtain(bytes); }
    void release(void* block, std::size_t bytes) override;
    // Without a delay, the test's own pass over `bytes`; with one, `bytes`
    // worth of lines from where the thread's last pass ended, each followed
    // by the pauses of the delay owed so far.
    void runPass(const TestRow& test, const PassKernel& kernel, void* const* buffers,
                 std::size_t bytes) override;

private:
    TeamMachine& base;
    PauseClock& clock;
    std::atomic<std::uint64_t> delay{0};  // in 1/DELAY_SCALE iterations a line
    std::atomic<std::size_t> bufferBytes{0};
    std::mutex guard;
    std::map<const void*, std::size_t> cursors;  // by a thread's first buffer
};

// The bytes of a delayed pass that lasts about `spanNs`: whole lines, at
// least one, at most the buffer's; 0 (the whole buffer) without a delay.
std::size_t delayedWindowBytes(double delayNs, std::size_t bufferBytes,
                               std::uint64_t spanNs = 1000000);
