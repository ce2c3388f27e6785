// Whether a team's buffers fit in the process's address space: in a 32-bit
// process a thread's buffers can run out of room long before memory runs
// out. Asked before anything is obtained, so the answer can say what does fit.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct AddressFit {
    bool fits = false;
    std::uint64_t largestBytes = 0;  // the largest size, in pages, that fits for these threads
    int mostThreads = 0;  // the most threads, up to the team asked for, whose buffers fit
};

// How many blocks of `bytes`, up to `most`, there is room for at once.
using BlockCount = std::function<std::uint64_t(std::uint64_t bytes, std::uint64_t most)>;

// `buffers` is each thread's count; `spaceBytes` bounds the largest block.
AddressFit fitCounted(int threads, int buffers, std::uint64_t bytes, const BlockCount& count,
                      std::uint64_t spaceBytes);

// The same where the room is known as free stretches of address space:
// each buffer takes its own stretch, rounded up to `granule` bytes.
AddressFit fitBuffers(int threads, int buffers, std::uint64_t bytes,
                      const std::vector<std::uint64_t>& freeRegions, std::uint64_t granule);

// What of the memory the system has available the tool takes for buffers:
// a tenth stays for the system and the other programs.
constexpr std::uint64_t USABLE_MEMORY_PERCENT = 90;
inline std::uint64_t usableMemory(std::uint64_t available) {
    return available / 100 * USABLE_MEMORY_PERCENT;
}

// What fits cut to `availableBytes` of memory (0: unknown, nothing cut), so
// that what is offered can also be had; whether the size fits is unchanged.
AddressFit withinMemory(AddressFit fit, int threads, int buffers, std::uint64_t bytes,
                        std::uint64_t availableBytes);

// The same question about this process's address space as it is now, tried
// with the system's own reservations, and what fits within the memory the
// system has available.
AddressFit fitInThisProcess(int threads, int buffers, std::uint64_t bytes);
