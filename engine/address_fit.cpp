/*
 * Works out whether a team's buffers fit, and if not, which size or thread count would. fitCounted
 * does the search and learns about room only through the count callback, which fitBuffers answers
 * from a list of free regions and fitInThisProcess from blocksThatFit. withinMemory then lowers
 * the two suggestions to what memory allows.
 */
#include "engine/address_fit.h"

#include <algorithm>

#include "engine/buffer_size.h"
#include "engine/platform/pages.h"

namespace {

// With a granule of 4096, 5000 bytes become 9095 / 4096 * 4096 = 8192. The granule must not be
// zero.
std::uint64_t roundUp(std::uint64_t bytes, std::uint64_t granule) {
    return (bytes + granule - 1) / granule * granule;
}

std::uint64_t atLeastOne(int count) { return static_cast<std::uint64_t>(count > 0 ? count : 1); }

// Capped before the cast, since a larger count would not survive conversion to int.
int cappedInt(std::uint64_t count) {
    return count > 0x7fffffffu ? 0x7fffffff : static_cast<int>(count);
}

}  // namespace

AddressFit fitCounted(int threads, int buffers, std::uint64_t bytes, const BlockCount& count,
                      std::uint64_t spaceBytes) {
    AddressFit fit;
    const std::uint64_t each = atLeastOne(buffers);
    const std::uint64_t wanted = each * atLeastOne(threads);
    const std::uint64_t held = bytes ? count(bytes, wanted) : 0;
    fit.fits = bytes != 0 && held >= wanted;
    // Partial sets are dropped: with 2 buffers each and room for 5 blocks, 2 threads fit.
    fit.mostThreads = cappedInt(held / each);

    // The count of blocks that fit only falls as the size grows: bisect on pages.
    std::uint64_t low = 0, high = spaceBytes / PAGE_BYTES;
    while (low < high) {
        // Rounding the middle up guarantees progress: with low 4 and high 5 it tries 5, where
        // rounding down would retry 4 forever. It also keeps the size above zero, which
        // fitBuffers' count would divide by.
        const std::uint64_t mid = low + (high - low + 1) / 2;
        if (count(mid * PAGE_BYTES, wanted) >= wanted)
            low = mid;
        else
            high = mid - 1;
    }
    fit.largestBytes = low * PAGE_BYTES;
    return fit;
}

AddressFit fitBuffers(int threads, int buffers, std::uint64_t bytes,
                      const std::vector<std::uint64_t>& freeRegions, std::uint64_t granule) {
    granule = std::max<std::uint64_t>(granule, PAGE_BYTES);
    const BlockCount count = [&](std::uint64_t size, std::uint64_t most) {
        const std::uint64_t taken = roundUp(size, granule);
        std::uint64_t held = 0;
        // Divided per region because a block cannot span two: leftovers are not added together.
        for (std::uint64_t region : freeRegions) held += region / taken;
        return std::min(held, most);
    };
    std::uint64_t largest = 0;
    for (std::uint64_t region : freeRegions) largest = std::max(largest, region);
    return fitCounted(threads, buffers, bytes, count, largest);
}

AddressFit withinMemory(AddressFit fit, int threads, int buffers, std::uint64_t bytes,
                        std::uint64_t availableBytes) {
    if (availableBytes == 0) return fit;
    const std::uint64_t each = atLeastOne(buffers);
    const std::uint64_t perSize = availableBytes / (each * atLeastOne(threads));
    fit.largestBytes = std::min(fit.largestBytes, perSize / PAGE_BYTES * PAGE_BYTES);
    // Counting at least one byte keeps the divisor above zero when the size is 0.
    const std::uint64_t perThread = each * roundUp(std::max<std::uint64_t>(bytes, 1), PAGE_BYTES);
    fit.mostThreads = std::min(fit.mostThreads, cappedInt(availableBytes / perThread));
    return fit;
}

AddressFit fitInThisProcess(int threads, int buffers, std::uint64_t bytes) {
    const BlockCount count = [threads](std::uint64_t size, std::uint64_t most) {
        return blocksThatFit(size, most, threads);
    };
    const AddressFit fit = fitCounted(threads, buffers, bytes, count, addressSpaceBytes());
    return withinMemory(fit, threads, buffers, bytes, availableMemoryBytes());
}
