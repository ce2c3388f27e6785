#include <sys/mman.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "engine/platform/pages.h"

namespace {

constexpr std::size_t PAGE = 4096;
// Blocks this large start on a huge-page boundary and ask for huge pages,
// which saves the streaming passes most of their TLB misses.
constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;

std::size_t roundUp(std::size_t bytes, std::size_t to) { return (bytes + to - 1) / to * to; }

}  // namespace

namespace {

void* mapAnonymous(std::size_t length) {
    void* block = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

// A block of `length` (a whole number of huge pages) starting on a huge-page
// boundary: mapped wider, the aligned middle kept, the rest given back.
void* mapHugeAligned(std::size_t length) {
    if (length > SIZE_MAX - HUGE_PAGE) return nullptr;
    void* wide = mapAnonymous(length + HUGE_PAGE);
    if (!wide) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(wide);
    const std::uintptr_t aligned = roundUp(start, HUGE_PAGE);
    if (aligned > start) munmap(wide, aligned - start);
    const std::uintptr_t after = aligned + length;
    const std::uintptr_t end = start + length + HUGE_PAGE;
    if (end > after) munmap(reinterpret_cast<void*>(after), end - after);
    return reinterpret_cast<void*>(aligned);
}

// What a block of `bytes` takes of the address space with that choice.
std::size_t mappedLength(std::size_t bytes, PageChoice pages) {
    if (pages == PageChoice::Huge && bytes <= SIZE_MAX - HUGE_PAGE)
        return roundUp(bytes, HUGE_PAGE);
    return roundUp(bytes, PAGE);
}

}  // namespace

void* obtainPages(std::size_t bytes, PageChoice pages) {
    if (bytes == 0 || bytes > SIZE_MAX - HUGE_PAGE) return nullptr;
    const std::size_t length = mappedLength(bytes, pages);
    void* block = nullptr;
    if (pages == PageChoice::Small) {
        block = mapAnonymous(length);
#ifdef MADV_NOHUGEPAGE
        // Also under "always": no huge page may back any part of it.
        if (block) madvise(block, length, MADV_NOHUGEPAGE);
#endif
        return block;
    }
    if (pages == PageChoice::System && length < HUGE_PAGE) return mapAnonymous(length);
    block = mapHugeAligned(length);
#ifdef MADV_HUGEPAGE
    if (block) madvise(block, length, MADV_HUGEPAGE);
#endif
    return block;
}

void releasePages(void* block, std::size_t bytes, PageChoice pages) {
    if (block) munmap(block, mappedLength(bytes, pages));
}

std::uint64_t hugePageBytes(const std::vector<PageSpan>& blocks, PageChoice pages) {
    std::uint64_t asked = 0;
    for (const PageSpan& span : blocks) asked += span.bytes;
    std::FILE* maps = asked ? std::fopen("/proc/self/smaps", "r") : nullptr;
    if (!maps) return 0;
    // Each mapping's header is "start-end perms ..."; its fields follow it.
    // A mapping counts at most the part of it the blocks cover.
    std::uint64_t huge = 0;
    std::uint64_t overlap = 0;
    char line[512];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long long start = 0, end = 0, kib = 0;
        char after = 0;
        if (std::sscanf(line, "%llx-%llx%c", &start, &end, &after) == 3 && after == ' ') {
            overlap = 0;
            for (const PageSpan& span : blocks) {
                const auto from = reinterpret_cast<std::uintptr_t>(span.block);
                const std::uintptr_t to = from + mappedLength(span.bytes, pages);
                const std::uintptr_t low = start > from ? static_cast<std::uintptr_t>(start) : from;
                const std::uintptr_t high = end < to ? static_cast<std::uintptr_t>(end) : to;
                if (high > low) overlap += high - low;
            }
        } else if (overlap && std::sscanf(line, "AnonHugePages: %llu kB", &kib) == 1) {
            const std::uint64_t held = static_cast<std::uint64_t>(kib) * 1024;
            huge += held < overlap ? held : overlap;
        }
    }
    std::fclose(maps);
    return huge < asked ? huge : asked;
}

HugePageAccess readyHugePages() { return HugePageAccess::Ready; }

std::uint64_t addressSpaceBytes() {
    // A 64-bit process runs out of memory long before it runs out of addresses.
    if (sizeof(void*) >= 8) return std::uint64_t{1} << 47;
    return std::uint64_t{3} << 30;
}

std::uint64_t blocksThatFit(std::uint64_t bytes, std::uint64_t most, int) {
    // Rules out a division by zero and a wrap in the rounding below.
    if (bytes == 0 || bytes > SIZE_MAX - PAGE) return 0;
    const std::uint64_t held = addressSpaceBytes() / roundUp(static_cast<std::size_t>(bytes), PAGE);
    return held < most ? held : most;
}
