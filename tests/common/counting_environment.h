// A machine that passes everything on to another one and counts the blocks
// it hands out and takes back, so a test can show that no buffer is ever
// left behind and that at most one pair is held at a time. The counts may be
// read while a worker runs on another thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

#include "worker_environment.h"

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

    explicit CountingEnvironment(WorkerEnvironment& inner) : inner_(inner) {}

    // Set before the worker starts; they run on the worker's thread.
    std::function<bool(std::uint32_t bytes)> refuse;   // true: fail this obtain
    std::function<void(std::uint32_t bytes)> beforeObtain;
    std::function<void(Kernel kernel, std::uint32_t bytes)> beforePass;

    std::uint32_t tick() override { return inner_.tick(); }
    void sleep(std::uint32_t ms) override { inner_.sleep(ms); }

    void* obtain(std::uint32_t bytes) override {
        if (beforeObtain) beforeObtain(bytes);
        void* block = refuse && refuse(bytes) ? nullptr : inner_.obtain(bytes);
        std::lock_guard<std::mutex> lock(mutex_);
        if (!block) {
            ++counts_.refusals;
            return nullptr;
        }
        live_[block] = bytes;
        ++counts_.obtains;
        counts_.liveBytes += bytes;
        counts_.peakBytes = std::max(counts_.peakBytes, counts_.liveBytes);
        return block;
    }

    void release(void* block) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const auto found = live_.find(block);
            if (found == live_.end()) {
                ++counts_.strayReleases;
                return;
            }
            counts_.liveBytes -= found->second;
            live_.erase(found);
            ++counts_.releases;
        }
        inner_.release(block);
    }

    void runPass(Kernel kernel, void* dest, const void* src, std::uint32_t bytes) override {
        if (beforePass) beforePass(kernel, bytes);
        inner_.runPass(kernel, dest, src, bytes);
    }

    Counts counts() const {
        std::lock_guard<std::mutex> lock(mutex_);
        Counts now = counts_;
        now.liveBlocks = live_.size();
        return now;
    }

private:
    WorkerEnvironment& inner_;
    mutable std::mutex mutex_;
    std::map<void*, std::uint32_t> live_;
    Counts counts_;
};
