// Whether a team's buffers fit in the process's address space: in a 32-bit
// process a thread's buffers can run out of room long before memory runs
// out. Asked before anything is obtained, so the answer can say what does fit.
#pragma once

#include <cstdint>
#include <vector>

struct AddressFit {
    bool fits = false;
    std::uint64_t largestBytes = 0;  // the largest size, in pages, that fits for these threads
    int mostThreads = 0;             // the most threads whose buffers of this size fit
};

// `freeRegions`: the lengths of the free stretches of address space; each
// buffer takes its own stretch, rounded up to `granule` bytes.
// `buffers` is each thread's count.
AddressFit fitBuffers(int threads, int buffers, std::uint64_t bytes,
                      const std::vector<std::uint64_t>& freeRegions, std::uint64_t granule);

// What of the memory the system has available the tool takes for buffers:
// a tenth stays for the system and the other programs.
constexpr std::uint64_t USABLE_MEMORY_PERCENT = 90;
inline std::uint64_t usableMemory(std::uint64_t available) {
    return available / 100 * USABLE_MEMORY_PERCENT;
}

// The same question about this process's address space as it is now. A
// 64-bit process always has the room; its limit is memory, found on obtaining.
AddressFit fitInThisProcess(int threads, int buffers, std::uint64_t bytes);
