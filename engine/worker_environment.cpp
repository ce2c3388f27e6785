#include "engine/worker_environment.h"

#include <cstdlib>

#include "engine/kernels.h"
#include "engine/platform/platform.h"

namespace {
constexpr std::uint32_t PAGE_BYTES = 4096;
}

std::uint32_t SystemEnvironment::tick() { return tickCount(); }

void SystemEnvironment::sleep(std::uint32_t ms) { sleepMs(ms); }

void* SystemEnvironment::obtain(std::uint32_t bytes) {
    auto* block = static_cast<volatile unsigned char*>(std::malloc(bytes));
    if (!block) return nullptr;
    for (std::uint32_t at = 0; at < bytes; at += PAGE_BYTES) block[at] = 0;
    return const_cast<unsigned char*>(block);
}

void SystemEnvironment::release(void* block) { std::free(block); }

void SystemEnvironment::runPass(Kernel kernel, void* dest, const void* src, std::uint32_t bytes) {
    ::runPass(kernel, dest, src, bytes);
}

WorkerEnvironment& systemEnvironment() {
    // Holds no state, so one instance serves every thread.
    static SystemEnvironment machine;
    return machine;
}
