// A machine that checks the kernels' work. Every block it hands out is first
// set to a pattern of its own, outside every timed pass; when the destination
// of the last pass is given back, it must hold what that pass wrote: the fill
// byte, zeros, or the pattern of the copy's source.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>

#include "engine/worker_environment.h"

class CheckedEnvironment : public WorkerEnvironment {
public:
    struct Mismatch {
        Kernel kernel;
        std::uint64_t offset;  // of the first byte that differs
    };

    // Setting a block's pattern stops early once `flag` is 0: no pass will run.
    CheckedEnvironment(WorkerEnvironment& inner, const std::atomic<int>& flag);

    std::uint32_t tick() override { return machine.tick(); }
    void sleep(std::uint32_t ms) override { machine.sleep(ms); }
    void* obtain(std::uint32_t bytes) override;
    void release(void* block) override;
    void runPass(Kernel kernel, void* dest, const void* src, std::uint32_t bytes) override;

    // The first wrong destination found since the last call.
    std::optional<Mismatch> takeMismatch();
    // How many destinations were checked, right or wrong.
    int checks() const { return checked; }

private:
    struct Block {
        std::uint32_t bytes = 0;
        std::uint32_t seed = 0;
        bool patterned = false;  // false when the pattern was cut short
    };
    struct Pass {
        Kernel kernel = Kernel::Fill;
        void* dest = nullptr;
        const void* src = nullptr;
        std::uint32_t bytes = 0;
        std::optional<std::uint32_t> sourceSeed;  // of a source whose pattern is whole
    };

    // The seed of a block whose pattern was set whole.
    std::optional<std::uint32_t> patternSeed(const void* block) const;
    void check(const Pass& pass);

    WorkerEnvironment& machine;
    const std::atomic<int>& runFlag;
    std::map<void*, Block> blocks;
    std::optional<Pass> lastPass;
    std::optional<Mismatch> found;
    std::uint32_t nextSeed = 0x5EED0001u;
    int checked = 0;
};
