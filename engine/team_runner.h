// A team of measuring threads, each on its own CPU with its own buffers,
// as many as the plan says. The threads start every cycle together and stop
// together: at one common deadline, or once every thread has done its
// budget of passes, those done first going on until then. The caller owns
// the stop token: once it is set, a running cycle ends at the threads' next
// reading of the clock and is not counted.
// A paced cycle runs as STREAM's loops do: the threads meet at a barrier
// before every pass and after it, and each pass is timed from its release
// to the last thread's arrival.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/catalogue.h"
#include "engine/kernel_family.h"
#include "engine/pass_barrier.h"
#include "engine/team_cycle.h"
#include "engine/team_machine.h"

struct TeamPlan {
    std::size_t bytes = 0;  // of each buffer, a whole number of pages
    int buffers = 0;        // each thread's, as many as the tests to run need
    std::vector<int> cpus;  // one entry a thread: its CPU, or -1 to leave it unbound
};

// NoThreadMemory: the system had no memory for another thread's stack.
enum class TeamStart { Ready, NoMemory, NoCpu, NoThread, NoThreadMemory };

struct TeamCycleRule {
    std::uint64_t cycleNs = std::uint64_t{CYCLE_MS} * 1000000;
    std::int64_t passBudget = 1;         // per thread
    std::uint64_t batchSpanNs = 100000;  // small passes read the clock about this often
    std::size_t bytes = 0;               // of each buffer to pass over; 0: all of it
    bool paced = false;                  // a barrier after every pass, each pass timed
};

class Team {
public:
    Team(TeamMachine& machine, const std::atomic<bool>& stop);
    ~Team();
    Team(const Team&) = delete;
    Team& operator=(const Team&) = delete;

    // Threads up, bound and holding their buffers, or, when one of them
    // cannot be, none of them: every buffer obtained so far goes back.
    TeamStart start(const TeamPlan& plan);

    // False when the stop token ended the cycle or was set before it, or
    // when the test needs more buffers than the threads hold.
    bool runCycle(const TestRow& test, const PassKernel& kernel, const TeamCycleRule& rule,
                  TeamCycle& out);

    // Ends the threads; each gives its buffers back. Start may follow.
    void finish();

    int size() const { return static_cast<int>(workers.size()); }

private:
    struct Worker;
    enum class Order { None, Cycle, End };

    void work(Worker& worker);
    void runOwnCycle(Worker& worker);
    void runPacedCycle(Worker& worker);
    std::size_t passBytes() const;

    TeamMachine& env;
    const std::atomic<bool>& stopToken;
    std::vector<std::unique_ptr<Worker>> workers;
    std::size_t bufferBytes = 0;
    int bufferCount = 0;

    std::mutex guard;
    std::condition_variable changed;
    std::uint64_t generation = 0;  // one more for every order given
    Order order = Order::None;
    int reported = 0;  // threads that have answered the latest order or the start
    TeamStart failure = TeamStart::Ready;
    const TestRow* test = nullptr;
    const PassKernel* kernel = nullptr;
    TeamCycleRule rule;
    std::uint64_t startNs = 0;
    PassBarrier barrier;
    std::atomic<int> shortOfBudget{0};  // threads of the cycle not yet done with their budget
};
