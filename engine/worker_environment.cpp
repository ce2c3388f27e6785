/*
 * Forwards the measurement loop's calls to the platform, the C heap and the kernels. Both ways of
 * getting memory share one helper that allocates and touches the block, and differ only in whether
 * a flag can interrupt it.
 */
#include "engine/worker_environment.h"

#include <cstdlib>

#include "engine/kernels.h"
#include "engine/platform/platform.h"

namespace {

constexpr std::uint32_t PAGE_BYTES = 4096;
// Touched between two looks at the stop request: some milliseconds of page
// faults.
constexpr std::uint32_t STOP_CHECK_BYTES = 4u << 20;

// Null `flag`: touch it all.
void* obtainTouched(std::uint32_t bytes, const std::atomic<int>* flag) {
    // Volatile keeps the compiler from dropping writes that nothing here reads back.
    auto* block = static_cast<volatile unsigned char*>(std::malloc(bytes));
    if (!block) return nullptr;
    for (std::uint32_t at = 0; at < bytes; at += PAGE_BYTES) {
        // Holds at offset 0 too, so a flag already 0 gives up before the first page, then once per
        // 1024 pages.
        if (flag != nullptr && at % STOP_CHECK_BYTES == 0 && *flag == 0) {
            std::free(const_cast<unsigned char*>(block));
            return nullptr;
        }
        block[at] = 0;
    }
    return const_cast<unsigned char*>(block);
}

}  // namespace

std::uint32_t SystemEnvironment::tick() { return tickCount(); }

void SystemEnvironment::sleep(std::uint32_t ms) { sleepMs(ms); }

void* SystemEnvironment::obtain(std::uint32_t bytes) { return obtainTouched(bytes, nullptr); }

void* SystemEnvironment::obtainUnlessStopped(std::uint32_t bytes, const std::atomic<int>& flag) {
    return obtainTouched(bytes, &flag);
}

void SystemEnvironment::release(void* block) { std::free(block); }

// The leading :: picks the free function; without it this method would call itself.
void SystemEnvironment::runPass(Kernel kernel, void* dest, const void* src, std::uint32_t bytes) {
    ::runPass(kernel, dest, src, bytes);
}

WorkerEnvironment& systemEnvironment() {
    // Holds no state, so one instance serves every thread.
    static SystemEnvironment machine;
    return machine;
}
