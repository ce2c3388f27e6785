#include <sys/mman.h>

#include <unistd.h>

#include <cstdint>

#include "engine/platform/pages.h"

namespace {

constexpr std::size_t PAGE = 4096;
// Blocks this large start on a huge-page boundary and ask for huge pages,
// which saves the streaming passes most of their TLB misses.
constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;

std::size_t roundUp(std::size_t bytes, std::size_t to) { return (bytes + to - 1) / to * to; }

}  // namespace

void* obtainPages(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    const std::size_t length = roundUp(bytes, PAGE);
    if (length < HUGE_PAGE) {
        void* block =
            mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return block == MAP_FAILED ? nullptr : block;
    }
    if (length > SIZE_MAX - HUGE_PAGE) return nullptr;
    void* wide = mmap(nullptr, length + HUGE_PAGE, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (wide == MAP_FAILED) return nullptr;
    // Keep the aligned middle; give back what lies before and after it.
    const auto start = reinterpret_cast<std::uintptr_t>(wide);
    const std::uintptr_t aligned = roundUp(start, HUGE_PAGE);
    if (aligned > start) munmap(wide, aligned - start);
    const std::uintptr_t after = aligned + length;
    const std::uintptr_t end = start + length + HUGE_PAGE;
    if (end > after) munmap(reinterpret_cast<void*>(after), end - after);
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(block, length, MADV_HUGEPAGE);
#endif
    return block;
}

void releasePages(void* block, std::size_t bytes) {
    if (block) munmap(block, roundUp(bytes, PAGE));
}

std::uint64_t addressSpaceBytes() {
    // A 64-bit process runs out of memory long before it runs out of addresses.
    if (sizeof(void*) >= 8) return std::uint64_t{1} << 47;
    return std::uint64_t{3} << 30;
}

std::uint64_t blocksThatFit(std::uint64_t bytes, std::uint64_t most, int) {
    if (bytes == 0 || bytes > SIZE_MAX - PAGE) return 0;
    const std::uint64_t held = addressSpaceBytes() / roundUp(static_cast<std::size_t>(bytes), PAGE);
    return held < most ? held : most;
}
