/*
 * Measures memory latency while other threads load the memory. One thread owns the chase and its
 * buffer, a team makes the traffic, and the calling thread directs both. A run first takes the
 * chase with no load cycle running, then the team's peak rate with no chase, and then, for each
 * delay step, both at once, repeating the load until the chase has answered. Orders and answers
 * pass under one mutex and condition variable, with at most one order open at a time. Either
 * callback can end the run by returning false.
 */
#include "engine/loaded_run.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/kernel_choice.h"
#include "engine/latency_chase.h"

namespace {

constexpr std::int64_t UNBOUNDED_PASSES = std::int64_t{1} << 40;
constexpr std::uint64_t CHUNK_STEPS = 1u << 12;  // loads between two readings of the clock

// Where the chase ends is kept, so that no load can be left out.
std::atomic<std::uintptr_t> chaseSink{0};

bool lacksMemory(const std::error_code& code) {
    return code == std::errc::resource_unavailable_try_again ||
           code == std::errc::not_enough_memory;
}

LoadedOutcome outcomeOf(TeamStart start) {
    switch (start) {
    case TeamStart::Ready: return LoadedOutcome::Done;
    case TeamStart::NoMemory: return LoadedOutcome::NoMemory;
    case TeamStart::NoCpu: return LoadedOutcome::NoCpu;
    case TeamStart::NoThread: return LoadedOutcome::NoThread;
    case TeamStart::NoThreadMemory: return LoadedOutcome::NoThreadMemory;
    }
    return LoadedOutcome::NoThread;
}

// The chasing thread: bound, holding its buffer, measuring when told.
class ChaseThread {
public:
    ChaseThread(TeamMachine& m, Chaser& c, const std::atomic<bool>& stop)
        : machine(m), chaser(c), stopToken(stop) {}
    ~ChaseThread() { end(); }

    // Returns only after the worker has reported, so binding and buffer failures reach the caller
    // here. If the thread cannot be created there is nothing to join, which end() allows for.
    LoadedOutcome start(int cpu, std::size_t bytes) {
        try {
            thread = std::thread(&ChaseThread::work, this, cpu, bytes);
        } catch (const std::system_error& error) {
            return lacksMemory(error.code()) ? LoadedOutcome::NoThreadMemory
                                             : LoadedOutcome::NoThread;
        }
        std::unique_lock<std::mutex> lock(guard);
        changed.wait(lock, [&] { return reported; });
        return started;
    }

    // Told before the load starts; the answer is awaited after the load's cycle.
    void order(const LoadedPlan& plan) {
        std::lock_guard<std::mutex> lock(guard);
        settleNs = plan.settleNs;
        roundNs = plan.roundNs;
        rounds = plan.rounds;
        ++asked;
        changed.notify_all();
    }

    // Whether the latest order has been answered.
    bool done() {
        std::lock_guard<std::mutex> lock(guard);
        return answered == asked;
    }

    // Must be called for each order before the next is given: the worker sets answered to the
    // current asked, so one measurement would close two open orders.
    bool answer(Spread& ns) {
        std::unique_lock<std::mutex> lock(guard);
        changed.wait(lock, [&] { return answered == asked; });
        ns = figure;
        return measured;
    }

    // Waits for a measurement in progress, as the worker looks at `ending` only between orders. A
    // second call finds the thread already joined.
    void end() {
        {
            std::lock_guard<std::mutex> lock(guard);
            ending = true;
        }
        changed.notify_all();
        if (thread.joinable()) thread.join();
    }

private:
    void work(int cpu, std::size_t bytes) {
        LoadedOutcome outcome = LoadedOutcome::Done;
        // A negative cpu leaves the thread unbound. Binding comes first, so the buffer is obtained
        // and linked from the core that will chase it.
        if (cpu >= 0 && !machine.bind(cpu)) outcome = LoadedOutcome::NoCpu;
        const bool prepared = outcome == LoadedOutcome::Done && chaser.prepare(machine, bytes);
        if (outcome == LoadedOutcome::Done && !prepared) outcome = LoadedOutcome::NoMemory;
        std::unique_lock<std::mutex> lock(guard);
        started = outcome;
        reported = true;
        changed.notify_all();
        while (outcome == LoadedOutcome::Done) {
            changed.wait(lock, [&] { return ending || asked != answered; });
            if (ending) break;
            const std::uint64_t settle = settleNs, round = roundNs;
            const int count = rounds;
            // The lock is dropped while measuring; otherwise done() would block the caller between
            // load cycles.
            lock.unlock();
            Spread ns;
            const bool done = chaser.measure(settle, round, count, stopToken, ns);
            lock.lock();
            figure = ns;
            measured = done;
            answered = asked;
            changed.notify_all();
        }
        lock.unlock();
        // Given back by the thread that obtained it.
        if (prepared) chaser.release(machine);
    }

    TeamMachine& machine;
    Chaser& chaser;
    const std::atomic<bool>& stopToken;
    std::thread thread;
    std::mutex guard;
    std::condition_variable changed;
    LoadedOutcome started = LoadedOutcome::Done;
    bool reported = false;
    std::uint64_t asked = 0, answered = 0;
    bool ending = false;
    std::uint64_t settleNs = 0, roundNs = 0;
    int rounds = 0;
    Spread figure;
    bool measured = false;
};

}  // namespace

bool MemoryChaser::prepare(TeamMachine& machine, std::size_t bytes) {
    buffer = machine.obtain(bytes);
    if (!buffer) return false;
    owner = &machine;
    bufferBytes = bytes;
    at = linkChase(buffer, bytes, 0x10adedu + bytes);
    // A buffer of fewer than two lines cannot form a ring. It is given back here because the
    // worker releases only after a successful prepare.
    if (!at) {
        release(machine);
        return false;
    }
    return true;
}

bool MemoryChaser::measure(std::uint64_t settleNs, std::uint64_t roundNs, int rounds,
                           const std::atomic<bool>& stop, Spread& ns) {
    if (!at || rounds < 1) return false;
    const std::uint64_t begin = owner->nowNs();
    // Untimed loads let the traffic settle before the first round. `at` keeps its place between
    // calls, so a later measurement goes on round the same ring.
    while (owner->nowNs() - begin < settleNs) {
        if (stop.load(std::memory_order_relaxed)) return false;
        at = followChase(at, CHUNK_STEPS);
    }
    std::vector<double> figures;
    for (int r = 0; r < rounds; ++r) {
        const std::uint64_t from = owner->nowNs();
        std::uint64_t now = from, steps = 0;
        // At least one chunk a round, so steps is never zero. The clock is read after whole
        // chunks, and any overrun counts in both the time and the steps.
        while (now - from < roundNs || steps == 0) {
            if (stop.load(std::memory_order_relaxed)) return false;
            at = followChase(at, CHUNK_STEPS);
            steps += CHUNK_STEPS;
            now = owner->nowNs();
        }
        figures.push_back(nanosecondsPerLoad(static_cast<double>(now - from), steps));
    }
    chaseSink.store(reinterpret_cast<std::uintptr_t>(at), std::memory_order_relaxed);
    ns = spreadOf(figures);
    return true;
}

// Clearing the fields makes a second call release nothing and makes measure return false until the
// next prepare.
void MemoryChaser::release(TeamMachine& machine) {
    if (buffer) machine.release(buffer, bufferBytes);
    buffer = nullptr;
    at = nullptr;
    bufferBytes = 0;
}

// countedBytes covers the written streams, or the read ones when nothing is written; scaling gives
// the traffic of all streams. With 2 reads and 1 write, 10 GB/s counted becomes 10 * 3 / 1 = 30
// GB/s.
double trafficBytesPerSecond(const TestRow& mix, std::uint64_t countedBytes, std::uint64_t ns) {
    const int counted = mix.writes > 0 ? mix.writes : mix.reads;
    if (counted <= 0) return 0;
    return bytesPerSecond(countedBytes, ns) * (mix.reads + mix.writes) / counted;
}

// The time in which each thread moves one line of every stream at the given total rate. With
// 64-byte lines, 4 threads and 3 streams move 768 bytes, so 76.8 GB/s gives 10 ns. The negated
// comparison turns away NaN as well as zero.
double lineNsAtRate(const TestRow& mix, int threads, double bytesPerSecond) {
    const int streams = mix.reads + mix.writes;
    if (!(bytesPerSecond > 0) || streams <= 0 || threads <= 0) return 0;
    return 1e9 * threads * static_cast<double>(LOAD_LINE_BYTES) * streams / bytesPerSecond;
}

LoadedRun::LoadedRun(TeamMachine& onMachine, PauseClock& pauses, Chaser& chase,
                     const std::atomic<bool>& stop)
    : machine(onMachine), load(onMachine, pauses), chaser(chase), stopToken(stop) {}

LoadedOutcome LoadedRun::run(const LoadedPlan& plan,
                             const std::function<bool(const LoadedBaseline&)>& baseline,
                             const std::function<bool(const LoadedStep&)>& step) {
    if (!plan.mix || !plan.mix->pass) return LoadedOutcome::NoThread;
    ChaseThread chase(machine, chaser, stopToken);
    const LoadedOutcome chaseStart = chase.start(plan.chaseCpu, plan.chaseBytes);
    if (chaseStart != LoadedOutcome::Done) return chaseStart;
    // `load` outlives a run and keeps the last step's delay, so it is cleared for the kernel trial
    // and the peak.
    load.setDelay(0);
    load.setBufferBytes(plan.loadBytes);
    Team team(load, stopToken);
    const TeamStart loadStart =
        team.start(TeamPlan{plan.loadBytes, plan.mix->buffers, plan.loadCpus});
    if (loadStart != TeamStart::Ready) return outcomeOf(loadStart);
    LoadedBaseline alone;
    alone.kernel = plan.kernel;
    if (!alone.kernel) {
        alone.kernel = chooseKernel(team, *plan.mix, plan.loadBytes, plan.cacheBytes, plan.features);
        alone.chosenByTrial = true;
        if (!alone.kernel) return LoadedOutcome::Stopped;
    }
    const PassKernel& kernel = *alone.kernel;

    // The load runs in short cycles, one after another, until the chase
    // inside them is done: it covers the whole chase however long it takes.
    TeamCycleRule rule;
    // Half a round, and at least 1 ns: a 100 ms round asks for 50 ms cycles. goOn is asked only
    // between cycles, so shorter cycles mean less load running on after the chase has ended.
    rule.cycleNs = plan.roundNs / 2 > 0 ? plan.roundNs / 2 : 1;
    rule.passBudget = UNBOUNDED_PASSES;
    // Runs at least one cycle. Bytes and times are summed before dividing, so longer cycles weigh
    // more. A failed cycle leaves bytesPerSecond unwritten.
    auto loadWhile = [&](const std::function<bool()>& goOn, double& bytesPerSecond) {
        std::uint64_t bytes = 0, ns = 0;
        do {
            TeamCycle cycle;
            if (!team.runCycle(*plan.mix, kernel, rule, cycle)) return false;
            bytes += cycle.totalBytes;
            ns += cycle.elapsedNs;
        } while (goOn());
        bytesPerSecond = trafficBytesPerSecond(*plan.mix, bytes, ns);
        return true;
    };

    chase.order(plan);
    if (!chase.answer(alone.idleNs)) return LoadedOutcome::Stopped;
    // The load alone for as long as a step's chase.
    const std::uint64_t chaseNs =
        plan.settleNs + plan.roundNs * static_cast<std::uint64_t>(plan.rounds);
    const std::uint64_t from = machine.nowNs();
    if (!loadWhile([&] { return machine.nowNs() - from < chaseNs; }, alone.peakBytesPerSecond))
        return LoadedOutcome::Stopped;
    if (!baseline(alone)) return LoadedOutcome::Stopped;

    // Steps given in the plan win; otherwise they are derived from the peak just measured at zero
    // delay.
    const std::vector<InjectionStep> steps =
        !plan.steps.empty()
            ? plan.steps
            : injectionSteps(delaysForPeak(lineNsAtRate(*plan.mix,
                                                        static_cast<int>(plan.loadCpus.size()),
                                                        alone.peakBytesPerSecond)),
                             plan.pauseNs);
    for (const InjectionStep& delay : steps) {
        if (stopToken.load()) return LoadedOutcome::Stopped;
        load.setDelay(delay.iterations);
        // loadWhile holds `rule` by reference, so the new window applies from this step's first
        // cycle.
        rule.bytes = delayedWindowBytes(delay.ns, plan.loadBytes);
        LoadedStep figures;
        figures.delay = delay;
        // Ordered before the load starts, so that done() is not still true from the previous
        // answer; the settle time covers the load's start.
        chase.order(plan);
        const bool loaded = loadWhile([&] { return !chase.done(); }, figures.loadBytesPerSecond);
        // Collected even when the load failed, so no order is left open.
        const bool chased = chase.answer(figures.latencyNs);
        if (!loaded || !chased) return LoadedOutcome::Stopped;
        if (!step(figures)) return LoadedOutcome::Stopped;
    }
    return LoadedOutcome::Done;
}
