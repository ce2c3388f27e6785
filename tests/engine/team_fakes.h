// A machine for the team runner whose clock moves only when a pass runs,
// whose blocks are counted by the counting machine, and which records who
// bound, obtained and passed over what. Safe to call from every thread.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/team_machine.h"
#include "tests/common/counting_environment.h"

// Blocks that stand for buffers of any size: the fake passes never touch them.
class TokenBlocks : public WorkerEnvironment {
public:
    std::uint32_t tick() override { return 0; }
    void sleep(std::uint32_t) override {}
    void* obtain(std::uint32_t) override { return new char[16]; }
    void release(void* block) override { delete[] static_cast<char*>(block); }
    void runPass(Kernel, void*, const void*, std::uint32_t) override {}
};

class FakeTeamMachine : public TeamMachine {
public:
    struct Pass {
        std::thread::id thread;
        std::uint64_t at;  // the clock as the pass began
        std::string kernel;
        std::size_t bytes;
        void* dest;
    };

    TokenBlocks blocks;
    CountingEnvironment counting{blocks};
    std::atomic<std::uint64_t> now{5000};
    std::atomic<std::uint64_t> passNs{1000000};
    std::map<std::string, std::uint64_t> kernelNs;  // cost by kernel name, else passNs
    // Given a cost for any CPU, passes run side by side: one takes its CPU's
    // cost (else passNs) from the clock as it began, and the clock, when
    // read, has reached the latest end of the passes that ran. Set before
    // the team starts.
    std::map<int, std::uint64_t> cpuNs;
    std::function<bool(int cpu)> refuseCpu;
    std::function<void()> afterPass;  // on the thread that ran the pass
    std::atomic<std::int64_t> readings{0};
    // The pages each caller asked for, and what the fake system gives for
    // them; none given, it cannot tell.
    std::vector<PageChoice> pagesAsked;
    std::function<PagesObtained(PageChoice)> pagesGiven;

    std::uint64_t nowNs() override {
        ++readings;
        if (!cpuNs.empty()) raise(now, latestEnd.load());
        return now.load();
    }

    bool bind(int cpu) override {
        std::lock_guard<std::mutex> lock(guard);
        bound[std::this_thread::get_id()] = cpu;
        return !(refuseCpu && refuseCpu(cpu));
    }

    void* obtain(std::size_t bytes) override {
        void* block = counting.obtain(static_cast<std::uint32_t>(bytes));
        std::lock_guard<std::mutex> lock(guard);
        if (block) owner[block] = std::this_thread::get_id();
        return block;
    }

    void release(void* block, std::size_t) override {
        {
            std::lock_guard<std::mutex> lock(guard);
            if (owner[block] != std::this_thread::get_id()) ++foreignReleases;
        }
        counting.release(block);
    }

    void runPass(const TestRow&, const PassKernel& kernel, void* const* buffers,
                 std::size_t bytes) override {
        void* dest = buffers[0];
        const auto found = kernelNs.find(kernel.name);
        std::uint64_t cost = found == kernelNs.end() ? passNs.load() : found->second;
        std::uint64_t at = 0;
        if (cpuNs.empty()) {
            at = now.fetch_add(cost);
        } else {
            const auto own = cpuNs.find(boundCpus()[std::this_thread::get_id()]);
            if (own != cpuNs.end()) cost = own->second;
            at = now.load();
            raise(latestEnd, at + cost);
        }
        {
            std::lock_guard<std::mutex> lock(guard);
            passes.push_back({std::this_thread::get_id(), at, kernel.name, bytes, dest});
        }
        if (afterPass) afterPass();
    }

    TeamMachine& withPages(PageChoice pages) override {
        pagesAsked.push_back(pages);
        return *this;
    }

    PagesObtained takePagesObtained() override {
        const PageChoice pages = pagesAsked.empty() ? PageChoice::System : pagesAsked.back();
        return pagesGiven ? pagesGiven(pages) : PagesObtained{};
    }

    std::vector<Pass> takePasses() {
        std::lock_guard<std::mutex> lock(guard);
        std::vector<Pass> taken;
        taken.swap(passes);
        return taken;
    }

    // The CPU each thread bound to, and who obtained each block.
    std::map<std::thread::id, int> boundCpus() {
        std::lock_guard<std::mutex> lock(guard);
        return bound;
    }
    std::map<void*, std::thread::id> owners() {
        std::lock_guard<std::mutex> lock(guard);
        return owner;
    }
    int releasedByOthers() {
        std::lock_guard<std::mutex> lock(guard);
        return foreignReleases;
    }

private:
    static void raise(std::atomic<std::uint64_t>& value, std::uint64_t to) {
        std::uint64_t seen = value.load();
        while (seen < to && !value.compare_exchange_weak(seen, to)) {}
    }

    std::atomic<std::uint64_t> latestEnd{0};
    std::mutex guard;
    std::vector<Pass> passes;
    std::map<std::thread::id, int> bound;
    std::map<void*, std::thread::id> owner;
    int foreignReleases = 0;
};

// Runs `body` and waits at most `seconds` for it; a team that never comes
// back ends the test program with a message instead of hanging it.
inline void withinSeconds(int seconds, const std::function<void()>& body) {
    auto done = std::async(std::launch::async, body);
    if (done.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
        std::fprintf(stderr, "the team did not come back within %d s\n", seconds);
        std::fflush(stderr);
        std::_Exit(1);
    }
    done.get();
}

// Every block that was obtained went back, each once.
inline void expectEveryBlockBack(FakeTeamMachine& machine) {
    const CountingEnvironment::Counts c = machine.counting.counts();
    EXPECT_EQ(c.liveBlocks, 0u);
    EXPECT_EQ(c.releases, c.obtains);
    EXPECT_EQ(c.strayReleases, 0);
}
