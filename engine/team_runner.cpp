#include "engine/team_runner.h"

#include <limits>
#include <system_error>
#include <thread>

#include "engine/cycle_core.h"

struct Team::Worker {
    int cpu = -1;
    std::thread thread;
    void* buffers[MAX_TEST_BUFFERS] = {};
    std::uint64_t batch = 1;  // kept from cycle to cycle
    ThreadRun run;
    bool stopped = false;
    bool keepsTime = false;               // the first: it keeps a paced cycle's releases
    std::vector<std::uint64_t> releases;  // of every pass, and the end of the last
};

namespace {

// One thread's view of a cycle: the clock counts from the common start.
class TeamSteps : public CycleSteps {
public:
    TeamSteps(TeamMachine& m, const TestRow& t, const PassKernel& k, void* const* b, std::size_t n,
              std::uint64_t start, const std::atomic<bool>& stop)
        : env(m), test(t), kernel(k), buffers(b), bytes(n), startNs(start), token(stop) {}

    // From here on the cycle also ends once `count` is down to none.
    void endWhenNoneLeft(const std::atomic<int>& count) { left = &count; }

    void pass() override { env.runPass(test, kernel, buffers, bytes); }
    std::uint64_t elapsed() override {
        const std::uint64_t now = env.nowNs();
        return now > startNs ? now - startNs : 0;
    }
    bool stopped() override {
        return token.load(std::memory_order_relaxed) ||
               (left && left->load(std::memory_order_relaxed) == 0);
    }

private:
    TeamMachine& env;
    const TestRow& test;
    const PassKernel& kernel;
    void* const* buffers;
    std::size_t bytes;
    std::uint64_t startNs;
    const std::atomic<bool>& token;
    const std::atomic<int>* left = nullptr;
};

// A thread's stack comes out of the same address space and memory as the
// buffers: the system says so with "try again" (its stack could not be
// mapped) or "not enough memory".
bool lacksMemory(const std::error_code& code) {
    return code == std::errc::resource_unavailable_try_again ||
           code == std::errc::not_enough_memory;
}

}  // namespace

Team::Team(TeamMachine& machine, const std::atomic<bool>& stop) : env(machine), stopToken(stop) {}

Team::~Team() { finish(); }

TeamStart Team::start(const TeamPlan& plan) {
    finish();
    bufferBytes = plan.bytes;
    bufferCount = plan.buffers < MAX_TEST_BUFFERS ? plan.buffers : MAX_TEST_BUFFERS;
    {
        std::lock_guard<std::mutex> lock(guard);
        order = Order::None;
        reported = 0;
        failure = TeamStart::Ready;
    }
    int started = 0;
    for (int cpu : plan.cpus) {
        workers.push_back(std::make_unique<Worker>());
        Worker& worker = *workers.back();
        worker.cpu = cpu;
        worker.keepsTime = workers.size() == 1;
        try {
            worker.thread = std::thread(&Team::work, this, std::ref(worker));
            ++started;
        } catch (const std::system_error& error) {
            workers.pop_back();
            std::lock_guard<std::mutex> lock(guard);
            failure = lacksMemory(error.code()) ? TeamStart::NoThreadMemory : TeamStart::NoThread;
            break;
        }
    }
    std::unique_lock<std::mutex> lock(guard);
    changed.wait(lock, [&] { return reported == started; });
    const TeamStart outcome = failure;
    lock.unlock();
    if (outcome != TeamStart::Ready) finish();
    return outcome;
}

bool Team::runCycle(const TestRow& t, const PassKernel& k, const TeamCycleRule& r, TeamCycle& out) {
    if (workers.empty() || stopToken.load() || !t.pass || t.buffers > bufferCount) return false;
    std::unique_lock<std::mutex> lock(guard);
    // A batch grown on small passes would run far past the deadline on
    // larger or slower ones: a new pass starts from one again.
    if (kernel != &k || test != &t || rule.bytes != r.bytes)
        for (const auto& worker : workers) worker->batch = 1;
    kernel = &k;
    test = &t;
    rule = r;
    reported = 0;
    shortOfBudget = size();
    barrier.reset(size());
    order = Order::Cycle;
    ++generation;
    // The common start: taken last, just before the threads are let go.
    startNs = env.nowNs();
    changed.notify_all();
    changed.wait(lock, [&] { return reported == size(); });

    TeamCycle cycle;
    cycle.startNs = startNs;
    bool stopped = false;
    for (const auto& worker : workers) {
        cycle.threads.push_back(worker->run);
        stopped = stopped || worker->stopped;
    }
    if (stopped) return false;
    const std::vector<std::uint64_t>& releases = workers.front()->releases;
    if (rule.paced)
        for (std::size_t p = 1; p < releases.size(); ++p)
            cycle.passNs.push_back(releases[p] - releases[p - 1]);
    totalTeamCycle(cycle);
    out = cycle;
    return true;
}

void Team::finish() {
    {
        std::lock_guard<std::mutex> lock(guard);
        order = Order::End;
        ++generation;
    }
    changed.notify_all();
    for (const auto& worker : workers)
        if (worker->thread.joinable()) worker->thread.join();
    workers.clear();
}

void Team::work(Worker& worker) {
    // Bound first, so the pages the thread touches come from its own node.
    TeamStart outcome = TeamStart::Ready;
    if (worker.cpu >= 0 && !env.bind(worker.cpu)) outcome = TeamStart::NoCpu;
    for (int b = 0; b < bufferCount && outcome == TeamStart::Ready; ++b) {
        worker.buffers[b] = env.obtain(bufferBytes);
        if (!worker.buffers[b]) outcome = TeamStart::NoMemory;
    }
    std::unique_lock<std::mutex> lock(guard);
    if (outcome != TeamStart::Ready && failure == TeamStart::Ready) failure = outcome;
    std::uint64_t seen = generation;
    ++reported;
    changed.notify_all();
    while (outcome == TeamStart::Ready) {
        changed.wait(lock, [&] { return generation != seen; });
        seen = generation;
        if (order != Order::Cycle) break;
        lock.unlock();
        if (rule.paced)
            runPacedCycle(worker);
        else
            runOwnCycle(worker);
        lock.lock();
        ++reported;
        changed.notify_all();
    }
    lock.unlock();
    // The first goes back first: a checking machine looks at it beside the
    // others, which the pass read.
    for (void*& buffer : worker.buffers) {
        if (buffer) env.release(buffer, bufferBytes);
        buffer = nullptr;
    }
}

// Written by the coordinator under the lock before this cycle's order, as
// is everything else of the cycle the threads read.
std::size_t Team::passBytes() const {
    return rule.bytes && rule.bytes < bufferBytes ? rule.bytes : bufferBytes;
}

void Team::runOwnCycle(Worker& worker) {
    const std::size_t bytes = passBytes();
    TeamSteps steps(env, *test, *kernel, worker.buffers, bytes, startNs, stopToken);
    CycleRule cycleRule;
    cycleRule.limit = rule.cycleNs;
    cycleRule.passBudget = rule.passBudget;
    cycleRule.batchSpan = rule.batchSpanNs;
    CycleRun run = ::runCycle(steps, cycleRule, worker.batch);
    // A thread done with its budget goes on until every thread is done with
    // its own: the team's figure is of all its threads at work, not of its
    // last thread alone while the others wait. The cycle's deadline and the
    // stop token still end it.
    const bool others = shortOfBudget.fetch_sub(1) > 1;
    if (!run.stopped && run.passesLeft == 0 && others) {
        steps.endWhenNoneLeft(shortOfBudget);
        cycleRule.passBudget = std::numeric_limits<std::int64_t>::max();
        const CycleRun more = ::runCycle(steps, cycleRule, worker.batch);
        run.passes += more.passes;
        run.elapsed = more.elapsed;
        run.stopped = more.stopped && stopToken.load(std::memory_order_relaxed);
    }
    worker.run.cpu = worker.cpu;
    worker.run.passes = run.passes;
    worker.run.bytes = static_cast<std::uint64_t>(run.passes) * countedBytes(*test, bytes);
    worker.run.endNs = run.elapsed;
    worker.stopped = run.stopped;
}

void Team::runPacedCycle(Worker& worker) {
    const std::size_t bytes = passBytes();
    std::int64_t passes = 0;  // the same in every thread at every arrival
    // Only the last thread to arrive decides, for all of them.
    auto decide = [&] {
        PassBarrier::Release release;
        release.atNs = env.nowNs();
        const std::uint64_t elapsed = release.atNs > startNs ? release.atNs - startNs : 0;
        if (stopToken.load(std::memory_order_relaxed))
            release.verdict = PassBarrier::Verdict::Stopped;
        else if (passes >= rule.passBudget || (passes > 0 && elapsed > rule.cycleNs))
            release.verdict = PassBarrier::Verdict::Done;
        else
            release.verdict = PassBarrier::Verdict::Pass;
        return release;
    };
    // Room made before the first release, so that keeping a time seldom
    // allocates inside a timed pass.
    worker.releases.clear();
    if (worker.keepsTime) worker.releases.reserve(1024);
    PassBarrier::Release release = barrier.arrive(decide);
    if (worker.keepsTime) worker.releases.push_back(release.atNs);
    while (release.verdict == PassBarrier::Verdict::Pass) {
        env.runPass(*test, *kernel, worker.buffers, bytes);
        ++passes;
        release = barrier.arrive(decide);
        if (worker.keepsTime) worker.releases.push_back(release.atNs);
    }
    worker.run.cpu = worker.cpu;
    worker.run.passes = passes;
    worker.run.bytes = static_cast<std::uint64_t>(passes) * countedBytes(*test, bytes);
    worker.run.endNs = release.atNs > startNs ? release.atNs - startNs : 0;
    worker.stopped = release.verdict == PassBarrier::Verdict::Stopped;
}
