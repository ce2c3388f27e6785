// Everything the measurement loop takes from the machine: time, memory and
// the kernels. Tests put a fake clock and fake kernels in its place.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/catalogue.h"

class WorkerEnvironment {
public:
    virtual ~WorkerEnvironment() = default;

    virtual std::uint32_t tick() = 0;               // milliseconds, wraps at 32 bits
    virtual void sleep(std::uint32_t ms) = 0;       // 0 yields
    virtual void* obtain(std::uint32_t bytes) = 0;  // nullptr when there is no memory
    // As obtain, for the measurement loop: a machine that takes long to make
    // a block ready gives up once `flag` is 0, keeps nothing and returns nullptr.
    virtual void* obtainUnlessStopped(std::uint32_t bytes, const std::atomic<int>& /*flag*/) {
        return obtain(bytes);
    }
    virtual void release(void* block) = 0;
    virtual void runPass(Kernel kernel, void* dest, const void* src, std::uint32_t bytes) = 0;
};

// The real machine: the system tick, the C heap and the word kernels.
class SystemEnvironment : public WorkerEnvironment {
public:
    std::uint32_t tick() override;
    void sleep(std::uint32_t ms) override;
    // Every page is written once, so that no timed pass pays for first-touch
    // page faults and a copy never reads the system's shared zero page.
    void* obtain(std::uint32_t bytes) override;
    // Touching 1000 MB takes seconds: the stop request is looked at every
    // few megabytes.
    void* obtainUnlessStopped(std::uint32_t bytes, const std::atomic<int>& flag) override;
    void release(void* block) override;
    void runPass(Kernel kernel, void* dest, const void* src, std::uint32_t bytes) override;
};

// The one real machine, shared by every worker of the process.
WorkerEnvironment& systemEnvironment();
