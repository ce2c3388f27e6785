// A machine that passes everything on to another one and counts the blocks
// it hands out and takes back, so a test can show that no buffer is ever
// left behind and that at most one pair is held at a time. The counts may be
// read while a worker runs on another thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

#include "engine/worker_environment.h"

class CountingEnvironment : public WorkerEnvironment {
public:
    struct Counts {
        int obtains = 0;
        int releases = 0;
        int refusals = 0;
        int strayReleases = 0;  // blocks never handed out, or given back twice
        std::size_t liveBlocks = 0;
        std::uint64_t liveBytes = 0;
        std::uint64_t peakBytes = 0;
    };

    explicit CountingEnvironment(WorkerEnvironment& inner) : machine(inner) {}

    // Set before the worker starts; they run on the worker's thread.
    std::function<bool(std::uint32_t bytes)> refuse;  // true: fail this obtain
    std::function<void(std::uint32_t bytes)> beforeObtain;
    std::function<void(Kernel kernel, std::uint32_t bytes)> beforePass;

    std::uint32_t tick() override { return machine.tick(); }
    void sleep(std::uint32_t ms) override { machine.sleep(ms); }

    void* obtain(std::uint32_t bytes) override {
        return counted(bytes, [&] { return machine.obtain(bytes); });
    }

    void* obtainUnlessStopped(std::uint32_t bytes, const std::atomic<int>& flag) override {
        return counted(bytes, [&] { return machine.obtainUnlessStopped(bytes, flag); });
    }

    void release(void* block) override {
        {
            std::lock_guard<std::mutex> lock(guard);
            const auto found = blocks.find(block);
            if (found == blocks.end()) {
                ++tally.strayReleases;
                return;
            }
            tally.liveBytes -= found->second;
            blocks.erase(found);
            ++tally.releases;
        }
        machine.release(block);
    }

    void runPass(Kernel kernel, void* dest, const void* src, std::uint32_t bytes) override {
        if (beforePass) beforePass(kernel, bytes);
        machine.runPass(kernel, dest, src, bytes);
    }

    Counts counts() const {
        std::lock_guard<std::mutex> lock(guard);
        Counts now = tally;
        now.liveBlocks = blocks.size();
        return now;
    }

private:
    // A block the machine would not give, or gave up on for a stop, counts
    // as a refusal.
    template <typename Obtain>
    void* counted(std::uint32_t bytes, Obtain fromMachine) {
        if (beforeObtain) beforeObtain(bytes);
        void* block = refuse && refuse(bytes) ? nullptr : fromMachine();
        std::lock_guard<std::mutex> lock(guard);
        if (!block) {
            ++tally.refusals;
            return nullptr;
        }
        blocks[block] = bytes;
        ++tally.obtains;
        tally.liveBytes += bytes;
        tally.peakBytes = std::max(tally.peakBytes, tally.liveBytes);
        return block;
    }

    WorkerEnvironment& machine;
    mutable std::mutex guard;
    std::map<void*, std::uint32_t> blocks;
    Counts tally;
};
