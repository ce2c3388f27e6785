// The dialog's machine with a finer clock read beside its tick: the worker
// times each cycle on the millisecond tick, as the dialog's line is defined,
// and this reads the finer clock at every tick the worker reads, so that a
// record can carry the same cycle in nanoseconds. A cycle runs from the last
// tick read before its first pass to the last tick read after its passes.
#pragma once

#include <cstdint>

#include "engine/worker_environment.h"

class FineTimedEnvironment : public WorkerEnvironment {
public:
    // `clockNs` nullptr: no finer clock, every cycle is 0 ns.
    FineTimedEnvironment(WorkerEnvironment& inner, std::uint64_t (*clockNs)())
        : machine(inner), fineNs(clockNs) {}

    std::uint32_t tick() override {
        const std::uint32_t tick = machine.tick();
        if (fineNs) {
            lastReadNs = fineNs();
            if (!passed) startNs = lastReadNs;
        }
        return tick;
    }
    void sleep(std::uint32_t ms) override { machine.sleep(ms); }
    void* obtain(std::uint32_t bytes) override { return machine.obtain(bytes); }
    void* obtainUnlessStopped(std::uint32_t bytes, const std::atomic<int>& flag) override {
        return machine.obtainUnlessStopped(bytes, flag);
    }
    void release(void* block) override { machine.release(block); }
    void runPass(Kernel kernel, void* dest, const void* src, std::uint32_t bytes) override {
        passed = true;
        machine.runPass(kernel, dest, src, bytes);
    }

    // The cycle measured since the last call, in nanoseconds of the finer
    // clock; 0 without one. The next tick before a pass starts the next.
    std::uint64_t takeCycleNs() {
        const std::uint64_t ns = passed && lastReadNs > startNs ? lastReadNs - startNs : 0;
        passed = false;
        return ns;
    }

private:
    WorkerEnvironment& machine;
    std::uint64_t (*fineNs)();
    std::uint64_t startNs = 0;
    std::uint64_t lastReadNs = 0;
    bool passed = false;  // a pass ran since the cycle's start was read
};
